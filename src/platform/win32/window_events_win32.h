#pragma once
// Another program's top-level window being created, shown or renamed, reported on the GUI
// thread through its message loop (an out-of-context hook: nothing is injected).
#include <windows.h>

#include <functional>

namespace vantrel::win32 {

class WindowEventHook {
 public:
  explicit WindowEventHook(std::function<void(HWND)> onEvent);
  ~WindowEventHook();
  WindowEventHook(const WindowEventHook&) = delete;
  WindowEventHook& operator=(const WindowEventHook&) = delete;

 private:
  static void CALLBACK Proc(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                            DWORD time) noexcept;

  std::function<void(HWND)> m_onEvent;
  HWINEVENTHOOK m_createAndShow = nullptr;
  HWINEVENTHOOK m_nameChange = nullptr;
};

}  // namespace vantrel::win32
