// vburst: a burst of pop-ups, one of which ignores WM_CLOSE. Opens N windows of one class
// within a span of milliseconds, titled "<title> 1" to "<title> N" (or all with the same
// title: --same-title); window K ignores WM_CLOSE. Each is timed with
// QueryPerformanceCounter from being shown to receiving WM_CLOSE and to being destroyed.
//
//   vburst --class C --title T [--count N] (8) [--span MS] (200) [--stubborn K] (1-based, 0 none)
//          [--same-title] [--timeout MS] (5000) [--seed N] [--no-activate]
//
// --no-activate shows the windows without taking the foreground, as Windows shows a
// background program's windows while the user has a menu open.
//
// Prints one JSON line per window (close_ms, destroy_ms; -1 when it did not happen) and a
// summary. The windows open at random moments within the span, in order, the first at 0.
// Exit code 0 when every window was destroyed, 1 otherwise, 2 on a usage error.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

struct Popup {
  HWND window = nullptr;
  bool stubborn = false;
  LONGLONG shown = 0, closed = 0, destroyed = 0;
};

std::vector<Popup> g_popups;

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

Popup* Find(HWND h) {
  for (Popup& p : g_popups)
    if (p.window == h) return &p;
  return nullptr;
}

LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Popup* p = Find(h);
  switch (msg) {
    case WM_CLOSE:
      if (p && p->closed == 0) p->closed = Now();
      if (p && p->stubborn) return 0;
      break;
    case WM_DESTROY:
      if (p && p->destroyed == 0) p->destroyed = Now();
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

template <typename Done>
void PumpUntil(Done done, ULONGLONG deadline) {
  MSG m;
  while (!done()) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 5)),
                              QS_ALLINPUT);
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring cls, title;
  int count = 8, span = 200, stubborn = 1, timeout = 5000;
  bool sameTitle = false, activate = true;
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool more = i + 1 < argc;
    if (a == L"--class" && more) cls = argv[++i];
    else if (a == L"--title" && more) title = argv[++i];
    else if (a == L"--count" && more) count = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    else if (a == L"--span" && more) span = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    else if (a == L"--stubborn" && more) stubborn = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    else if (a == L"--timeout" && more) timeout = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    else if (a == L"--seed" && more) seed = static_cast<unsigned>(std::wcstoul(argv[++i], nullptr, 10));
    else if (a == L"--same-title") sameTitle = true;
    else if (a == L"--no-activate") activate = false;
    else {
      std::fprintf(stderr, "vburst: bad argument %ls\n", a.c_str());
      return 2;
    }
  }
  if (cls.empty() || count <= 0 || span < 0 || stubborn < 0 || stubborn > count) {
    std::fprintf(stderr, "usage: vburst --class C --title T [--count N] [--span MS] [--stubborn K]\n");
    return 2;
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = cls.c_str();
  if (!RegisterClassExW(&wc)) {
    std::fprintf(stderr, "vburst: RegisterClassExW failed (%lu)\n", GetLastError());
    return 2;
  }

  // Moments within the span, sorted, the first at 0.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(0, span);
  std::vector<int> at(static_cast<size_t>(count), 0);
  for (size_t i = 1; i < at.size(); ++i) at[i] = moment(random);
  std::sort(at.begin(), at.end());

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const double msPerTick = 1000.0 / static_cast<double>(frequency.QuadPart);
  g_popups.resize(static_cast<size_t>(count));
  const ULONGLONG start = GetTickCount64();
  for (int i = 0; i < count; ++i) {
    PumpUntil([] { return false; }, start + static_cast<ULONGLONG>(at[static_cast<size_t>(i)]));
    Popup& p = g_popups[static_cast<size_t>(i)];
    p.stubborn = i + 1 == stubborn;
    const std::wstring text = sameTitle ? title : title + L" " + std::to_wstring(i + 1);
    const int offset = 20 * i;
    p.window = CreateWindowExW(0, cls.c_str(), text.c_str(), WS_OVERLAPPEDWINDOW, 500 + offset, 300 + offset, 400,
                               300, nullptr, nullptr, instance, nullptr);
    if (!p.window) {
      std::fprintf(stderr, "vburst: CreateWindowExW failed (%lu)\n", GetLastError());
      return 2;
    }
    p.shown = Now();
    ShowWindow(p.window, activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    UpdateWindow(p.window);
  }
  PumpUntil([] { return std::all_of(g_popups.begin(), g_popups.end(), [](const Popup& p) { return p.destroyed; }); },
            GetTickCount64() + static_cast<ULONGLONG>(timeout));

  auto ms = [&](LONGLONG from, LONGLONG to) { return to == 0 ? -1.0 : static_cast<double>(to - from) * msPerTick; };
  std::vector<double> ordinary;
  int gone = 0;
  double stubbornForcedAfter = -1;
  for (int i = 0; i < count; ++i) {
    const Popup& p = g_popups[static_cast<size_t>(i)];
    const double closeMs = ms(p.shown, p.closed), destroyMs = ms(p.shown, p.destroyed);
    if (p.destroyed) ++gone;
    if (p.stubborn) stubbornForcedAfter = p.closed && p.destroyed ? ms(p.closed, p.destroyed) : -1;
    else if (p.destroyed) ordinary.push_back(destroyMs);
    std::printf("{\"window\":%d,\"opened_ms\":%d,\"stubborn\":%s,\"close_ms\":%.2f,\"destroy_ms\":%.2f}\n", i + 1,
                at[static_cast<size_t>(i)], p.stubborn ? "true" : "false", closeMs, destroyMs);
    if (IsWindow(p.window)) DestroyWindow(p.window);
  }
  std::printf("{\"summary\":true,\"count\":%d,\"gone\":%d,\"ordinary_median_ms\":%.2f,\"ordinary_max_ms\":%.2f,"
              "\"stubborn_forced_after_close_ms\":%.2f}\n",
              count, gone, Median(ordinary),
              ordinary.empty() ? 0 : *std::max_element(ordinary.begin(), ordinary.end()), stubbornForcedAfter);
  std::fflush(stdout);
  return gone == count ? 0 : 1;
}
