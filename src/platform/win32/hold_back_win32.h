#pragma once
// The setting 预先拦截 in the program: the hook inside other programs set when it is turned
// on and taken down when it is turned off, with no restart.
#include <windows.h>

#include <optional>

#include "platform/hold_back.h"
#include "platform/win32/held_back_hook_win32.h"

namespace vantrel::win32 {

class Win32HoldBack final : public HoldBackSwitch {
 public:
  Win32HoldBack() = default;

  // What the hook publishes and whom it tells; until then, and after Disable(), nothing is set.
  void Bind(HeldBackHook::RulesSource rules, HeldBackHook::OnHeldBack onHeldBack);
  // The bench's ways without the events leave the hook out as well.
  void Disable() { m_disabled = true; }

  HoldBackOutcome SetHoldBack(bool on) override;

 private:
  bool m_disabled = false;
  HeldBackHook::RulesSource m_rules;
  HeldBackHook::OnHeldBack m_onHeldBack;
  std::optional<HeldBackHook> m_hook;
};

}  // namespace vantrel::win32
