#include <windows.h>

#include "platform/win32/desktop_ports.h"
#include "platform/win32/window_base.h"

namespace vantrel::win32 {

// Sleeps in MsgWaitForMultipleObjects instead of spinning: the wait still wakes for every
// message, timer ticks included, and costs no processor time in between.
void Win32EventLoop::WaitDispatching(int milliseconds) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed > static_cast<ULONGLONG>(milliseconds)) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds - elapsed + 1), QS_ALLINPUT);
    DispatchPending();
  }
}

void Win32EventLoop::DispatchPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave the quit for the main loop, which ends the program.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchQueued(message);
  }
}

}  // namespace vantrel::win32
