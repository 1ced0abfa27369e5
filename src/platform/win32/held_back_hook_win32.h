#pragma once
// The program's side of the hook inside other programs: the rules published in a shared
// block that is ours alone (made by us, never taken over, others may only read it), the
// WH_CBT hook set with the library beside the program, and a message-only window that
// hears of each window the hook held back. Any step that fails leaves the hook unset: the
// out-of-context events and the passes still intercept.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/held_back_table.h"
#include "platform/hold_back.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/window_base.h"

namespace vantrel::win32 {

class HeldBackHook final : private WindowBase {
 public:
  // The rules to publish now (none while interception is off), or nothing when they are the
  // same as at the last call; asked again every second.
  using RulesSource = std::function<std::optional<std::vector<HeldBackRule>>()>;
  // A window the hook held back: whether a rule took it. When none did it is given back.
  using OnHeldBack = std::function<bool(HWND)>;

  // Makes the block, the receiver and the library ready; nothing is held back until Start().
  HeldBackHook(RulesSource rules, OnHeldBack onHeldBack);
  ~HeldBackHook() override;

  // Publishes the rules and sets the hook. Stop() takes it down, empties the table and
  // gives back every window still waiting on a decision; the same block serves the next
  // Start().
  HoldBackOutcome Start();
  void Stop();

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool MakeBlock();
  void Publish();
  void Empty(std::uint32_t generation);
  void HeldBack(HWND window);
  void SetHookOnItsThread();
  void EndHookThread();

  RulesSource m_rules;
  OnHeldBack m_onHeldBack;
  UINT m_message = 0;
  std::vector<std::uint8_t> m_published;
  std::uint32_t m_publishedCount = 0;
  std::uint32_t m_generation = 0;  // this block's number in its header
  bool m_blockTaken = false;       // the name existed before we made it: not ours
  bool m_everPublished = false;
  bool m_started = false;
  HOOKPROC m_procedure = nullptr;
  UniqueKernelHandle m_block;
  UniqueMappedView m_view;
  UniqueModule m_library;
  UniqueKernelHandle m_hookThread;
  DWORD m_hookThreadId = 0;
  bool m_hookSet = false;
};

}  // namespace vantrel::win32
