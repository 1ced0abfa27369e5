#include "platform/win32/hold_back_win32.h"

#include <utility>

namespace vantrel::win32 {

void Win32HoldBack::Bind(HeldBackHook::RulesSource rules, HeldBackHook::OnHeldBack onHeldBack) {
  m_rules = std::move(rules);
  m_onHeldBack = std::move(onHeldBack);
}

// One hook object for the program's life, made at the first "on": turned off and on again,
// it keeps the block it made, which programs that loaded the library may still hold open.
HoldBackOutcome Win32HoldBack::SetHoldBack(bool on) {
  if (!on) {
    if (m_hook) m_hook->Stop();
    return HoldBackOutcome::kDone;
  }
  if (m_disabled || !m_rules || !m_onHeldBack) return HoldBackOutcome::kNotSet;
  if (!m_hook) m_hook.emplace(m_rules, m_onHeldBack);
  return m_hook->Start();
}

}  // namespace vantrel::win32
