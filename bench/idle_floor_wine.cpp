// idle_floor_wine [--tray-check]: the least the program's idle passes must do, for the
// bench to measure the program against under the same Wine, in the same run.
//
// Without arguments it runs like the program idle in the tray with both monitors at
// 1000 ms: a hidden window, two timers, and per tick only one walk of the top-level
// windows (the pop-up pass) or one list of the processes (the leftover pass), as the
// program takes it. It runs until it is ended.
//
// With --tray-check it times the per-second tray check (the taskbar's owner looked up)
// and prints it; the check lists no processes and walks no windows.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/win32/desktop_ports.h"
#include "platform/win32/tray_win32.h"

namespace {

using namespace vantrel;

constexpr UINT_PTR kWindowsTimer = 1, kProcessesTimer = 2;

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

win32::Win32Processes* g_processes = nullptr;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_TIMER && w == kWindowsTimer) {
    int count = 0;
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
    return 0;
  }
  if (message == WM_TIMER && w == kProcessesTimer) {
    g_processes->Snapshot();
    return 0;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

int TrayCheck() {
  win32::Win32NotificationArea area;
  std::vector<double> times;
  std::uint32_t shell = 0;
  for (int i = -1; i < 200; ++i) {
    const auto start = std::chrono::steady_clock::now();
    shell = area.ShellProcessId();
    if (i >= 0) times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("tray check: %.1f us per check (median of 200, p90 %.1f us), taskbar owner %u; "
              "processes listed 0, windows walked 0 (one taskbar look-up and its owner)\n",
              times[times.size() / 2], times[times.size() * 9 / 10], shell);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"--tray-check") == 0) return TrayCheck();
  win32::Win32Processes processes;
  g_processes = &processes;
  WNDCLASSW wc{};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VantrelIdleFloor";
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"idle floor", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                      nullptr, nullptr, wc.hInstance, nullptr);
  if (window == nullptr) return 1;
  SetTimer(window, kWindowsTimer, 1000, nullptr);
  SetTimer(window, kProcessesTimer, 1000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
