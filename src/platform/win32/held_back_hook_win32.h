#pragma once
// The program's side of the hook inside other programs: the rules published in a shared
// block others may only read, the WH_CBT hook set with the library beside the program, and
// a message-only window that hears of each window the hook held back. Any step that fails
// leaves the hook unset: the out-of-context events and the passes still intercept.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/held_back_table.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

class HeldBackHook {
 public:
  // The rules to publish now (none while interception is off), or nothing when they are the
  // same as at the last call; asked again every second.
  using RulesSource = std::function<std::optional<std::vector<HeldBackRule>>()>;
  // A window the hook held back: whether a rule took it. When none did it is shown again.
  using OnHeldBack = std::function<bool(HWND)>;

  // Prepares the block, the receiver and the library; nothing is held back until Start().
  HeldBackHook(HINSTANCE instance, RulesSource rules, OnHeldBack onHeldBack);
  ~HeldBackHook();
  HeldBackHook(const HeldBackHook&) = delete;
  HeldBackHook& operator=(const HeldBackHook&) = delete;

  // Publishes the rules and sets the hook; true when it is set. Stop() takes it down and
  // empties the table, and the same block serves the next Start().
  bool Start();
  void Stop();

 private:
  static LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void Publish();
  void Empty();
  void HeldBack(HWND window);
  void SetHookOnItsThread();
  void EndHookThread();

  RulesSource m_rules;
  OnHeldBack m_onHeldBack;
  UINT m_message = 0;
  std::vector<std::uint8_t> m_published;
  std::uint32_t m_publishedCount = 0;
  bool m_everPublished = false;
  bool m_started = false;
  HOOKPROC m_procedure = nullptr;
  // Released in reverse, after the hook's thread has taken the hook down: the block last.
  UniqueKernelHandle m_block;
  UniqueMappedView m_view;
  UniqueWindow m_receiver;
  UniqueModule m_library;
  UniqueKernelHandle m_hookThread;
  DWORD m_hookThreadId = 0;
  bool m_hookSet = false;
};

}  // namespace vantrel::win32
