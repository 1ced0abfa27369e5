#include "popup/told_closes.h"

#include <algorithm>

namespace vantrel {

bool ToldCloses::FirstTime(WindowHandle window) {
  const std::uint32_t processId = m_inspection.ProcessId(window);
  const auto known = std::find_if(m_told.begin(), m_told.end(), [&](const Told& t) { return t.window == window; });
  if (known != m_told.end()) {
    if (known->processId == processId) return false;
    m_told.erase(known);  // the handle now names another program's window
  }
  // Amortised: a burst of windows still closing is checked once per doubling, not per close.
  if (m_told.size() >= m_checkAt) {
    std::erase_if(m_told, [&](const Told& t) { return !m_lookup.Exists(t.window); });
    m_checkAt = std::max(kToldClosesChecked, 2 * m_told.size());
  }
  if (m_told.size() >= kToldClosesKept) m_told.erase(m_told.begin());
  m_told.push_back({window, processId});
  return true;
}

void ToldCloses::Forget(WindowHandle window) {
  std::erase_if(m_told, [&](const Told& t) { return t.window == window; });
}

}  // namespace vantrel
