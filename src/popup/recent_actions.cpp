/*
 * Tracks the windows the passes acted on in two lists: this pass's notes count at once without
 * reading the clock, and BeginPass moves them into the older list, where each stays only within
 * its grace.
 */
#include "popup/recent_actions.h"

#include <algorithm>

namespace vantrel {

void RecentActions::BeginPass() {
  m_actions.insert(m_actions.end(), m_thisPass.begin(), m_thisPass.end());
  m_thisPass.clear();
  if (m_actions.empty()) return;
  const std::uint64_t now = m_clock.TickCount();
  // With a 500 ms grace, an action noted at tick 1000 is dropped by a pass starting at tick 1500
  // or later.
  std::erase_if(m_actions, [&](const Action& action) { return !Within(action, now); });
}

void RecentActions::Note(WindowHandle window) { m_thisPass.push_back({window, m_clock.TickCount()}); }

bool RecentActions::StillClosing(WindowHandle window) const {
  const auto acted = [&](const Action& action) { return action.window == window; };
  if (std::any_of(m_thisPass.begin(), m_thisPass.end(), acted)) return true;
  // Searched from the back, so the newest action on this window decides.
  const auto hit = std::find_if(m_actions.rbegin(), m_actions.rend(),
                                [&](const Action& action) { return action.window == window; });
  return hit != m_actions.rend() && Within(*hit, m_clock.TickCount());
}

void RecentActions::Forget(WindowHandle window) {
  const auto acted = [&](const Action& action) { return action.window == window; };
  std::erase_if(m_actions, acted);
  std::erase_if(m_thisPass, acted);
}

}  // namespace vantrel
