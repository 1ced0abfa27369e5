// vflood: a flood of window events from a program no rule names. Creates N top-level
// windows of its own class, each destroyed right after it is created, paced to at most R a
// second (as fast as the machine allows when R is 0), pumping its messages between them:
// every window brings a create and a destroy event to whoever listens, and with --visible
// a show and a hide event too (under Wine each visible one is an X window mapped and
// unmapped: tens a second rather than thousands).
//
//   vflood [--class C] (VFloodWindow) [--title T] [--count N] (10000) [--rate R] (5000)
//          [--visible] [--exit-in-show | --exit-in-hide]
//
// --exit-in-show ends the process (exit code 3) inside the first window's WM_SHOWWINDOW
// as it is shown, --exit-in-hide inside the first WM_SHOWWINDOW that hides a window: a
// program that ends in the middle of a call that something else (a hook) is part of.
//
// Prints one JSON line: the windows made, the seconds taken and the rate reached.
// Exit code 0, 2 on a usage error or a window that could not be made.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

enum class ExitIn { Never, Show, Hide };
ExitIn g_exitIn = ExitIn::Never;

LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SHOWWINDOW && ((wp && g_exitIn == ExitIn::Show) || (!wp && g_exitIn == ExitIn::Hide))) {
    std::fflush(stdout);
    ExitProcess(3);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring cls = L"VFloodWindow", title = L"flood";
  long count = 10000, rate = 5000;
  bool visible = false;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool more = i + 1 < argc;
    if (a == L"--class" && more) cls = argv[++i];
    else if (a == L"--title" && more) title = argv[++i];
    else if (a == L"--count" && more) count = std::wcstol(argv[++i], nullptr, 10);
    else if (a == L"--rate" && more) rate = std::wcstol(argv[++i], nullptr, 10);
    else if (a == L"--visible") visible = true;
    else if (a == L"--exit-in-show") g_exitIn = ExitIn::Show;
    else if (a == L"--exit-in-hide") g_exitIn = ExitIn::Hide;
    else {
      std::fprintf(stderr, "vflood: bad argument %ls\n", a.c_str());
      return 2;
    }
  }
  if (count <= 0 || rate < 0) {
    std::fprintf(stderr, "usage: vflood [--class C] [--title T] [--count N] [--rate R]\n");
    return 2;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = cls.c_str();
  if (!RegisterClassExW(&wc)) return 2;

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const LONGLONG start = Now();
  for (long i = 0; i < count; ++i) {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls.c_str(), title.c_str(),
                                  WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, 8, 8, nullptr, nullptr, instance, nullptr);
    if (!window) {
      std::fprintf(stderr, "vflood: CreateWindowExW failed (%lu)\n", GetLastError());
      return 2;
    }
    DestroyWindow(window);
    Pump();
    if (rate > 0) {
      // Ahead of the pace: wait until window i is due.
      const LONGLONG due = start + (i + 1) * frequency.QuadPart / rate;
      while (Now() < due) {
        Pump();
        if (due - Now() > frequency.QuadPart / 500) Sleep(1);
      }
    }
  }
  const double seconds = static_cast<double>(Now() - start) / static_cast<double>(frequency.QuadPart);
  std::printf("{\"count\":%ld,\"seconds\":%.3f,\"rate\":%.0f}\n", count, seconds, static_cast<double>(count) / seconds);
  return 0;
}
