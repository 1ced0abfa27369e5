// vlatency: how quickly another program gets rid of a window. Opens N windows of a given
// class and title one after another; each is timed with QueryPerformanceCounter from the
// moment it is shown to the moment it is closed (WM_CLOSE arrives), hidden (WM_SHOWWINDOW
// or WM_WINDOWPOSCHANGED hiding it) or destroyed, whichever comes first. The next window
// opens only once the previous one is gone, after a random pause so that the windows do
// not fall in step with a periodic check.
//
//   vlatency --class C --title T [--count N] [--size WxH] [--pos X,Y]
//            [--pause MIN,MAX] (ms, default 100,400) [--timeout MS] (default 5000)
//            [--seed N] [--visible-at-create] [--burst] [--keep MS] [--step]
//
// --visible-at-create opens each window as pop-up programs do: created visible, then back
// to the message loop, with no UpdateWindow; it is then drawn when its queue is first
// empty. Each line also says whether the window received WM_PAINT before it went and the
// time from its creation, and the summary counts the windows that were drawn.
//
// --burst opens all N windows at once, one CreateWindowExW after another with no message
// in between, then waits (up to the timeout) for all of them to go.
//
// A window can go inside CreateWindowExW itself (a hook in this process hiding it as it is
// shown): it is known from WM_NCCREATE on, and its shown -> gone is then negative.
//
// --step opens each window (one after another) only when a line arrives on its standard
// input instead of after a pause, and ends at the end of its input: a test chooses the
// moment, one process and its loaded libraries serving them all. Messages are served
// meanwhile.
//
// --keep MS keeps every window that went (hidden, or closing) until MS after the last one
// went, as a program keeps its pop-ups: the program that took a window inside
// CreateWindowExW then still finds it there when it comes to act on it.
//
// Prints one JSON line per window, then a summary line with the median and the 90th
// percentile, and the median time CreateWindowExW itself took (created -> shown). Each
// window's line also says when, from the call's start, the window first existed (its first
// message) and was shown (WM_SHOWWINDOW), to tell where a slow call spends its time. A
// window still there after the timeout counts as missed and is destroyed.
// Exit code: 0 when every window went away, 1 when one was missed, 2 on a usage error.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Ending { None, Closed, Hidden, Destroyed };

const char* Name(Ending e) {
  switch (e) {
    case Ending::Closed: return "close";
    case Ending::Hidden: return "hide";
    case Ending::Destroyed: return "destroy";
    default: return "none";
  }
}

struct Tracked {
  HWND window = nullptr;
  LONGLONG created = 0, shown = 0, gone = 0;
  LONGLONG exists = 0;   // its first message (WM_GETMINMAXINFO or WM_NCCREATE): the window is there
  LONGLONG showing = 0;  // WM_SHOWWINDOW showing it, inside CreateWindowExW for one created visible
  Ending ending = Ending::None;
  bool destroyed = false;
  bool painted = false;  // WM_PAINT came before the window went
};

std::vector<Tracked> g_windows;
Tracked* g_creating = nullptr;  // the window inside CreateWindowExW, until its handle is known

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

Tracked* Find(HWND h) {
  for (Tracked& t : g_windows)
    if (t.window == h) return &t;
  // A message for an unknown window while one is being created is that window's first.
  if (g_creating && !g_creating->window) {
    g_creating->window = h;
    g_creating->exists = Now();
    return g_creating;
  }
  return nullptr;
}

void Mark(HWND h, Ending e) {
  Tracked* t = Find(h);
  if (!t || t->ending != Ending::None) return;
  t->gone = Now();
  t->ending = e;
}

LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      if (Tracked* t = Find(h); t && t->ending == Ending::None) t->painted = true;
      break;  // DefWindowProc validates the window
    case WM_CLOSE:
      Mark(h, Ending::Closed);
      break;  // DefWindowProc destroys the window
    case WM_SHOWWINDOW:
      if (!wp) Mark(h, Ending::Hidden);
      else if (Tracked* t = Find(h); t && t->showing == 0) t->showing = Now();
      break;
    case WM_WINDOWPOSCHANGED:
      if (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_HIDEWINDOW) Mark(h, Ending::Hidden);
      break;
    case WM_DESTROY:
      Mark(h, Ending::Destroyed);
      if (Tracked* t = Find(h)) t->destroyed = true;
      return 0;
    default:
      Find(h);  // WM_NCCREATE and the rest: names the window being created
  }
  return DefWindowProcW(h, msg, wp, lp);
}

bool ParsePair(const wchar_t* s, wchar_t sep, int& a, int& b) {
  wchar_t* end = nullptr;
  a = static_cast<int>(std::wcstol(s, &end, 10));
  if (!end || *end != sep) return false;
  b = static_cast<int>(std::wcstol(end + 1, &end, 10));
  return end && *end == 0;
}

// Pumps messages until `done` holds or `ms` have passed.
template <typename Done>
void PumpUntil(Done done, DWORD ms) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  MSG m;
  while (!done()) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (done()) return;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 50)),
                              QS_ALLINPUT);
  }
}

// One release of `lines` per line read from standard input; `ended` once it has ended.
struct StepInput {
  HANDLE lines = nullptr;
  volatile LONG ended = 0;
};

DWORD WINAPI ReadSteps(void* parameter) {
  auto* input = static_cast<StepInput*>(parameter);
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) ReleaseSemaphore(input->lines, 1, nullptr);
  InterlockedExchange(&input->ended, 1);
  return 0;
}

// Whether the next window may open: a line came (true), or the input ended (false).
template <typename Pump>
bool NextStep(StepInput& input, Pump pump) {
  bool line = false;
  pump([&] {
    line = WaitForSingleObject(input.lines, 0) == WAIT_OBJECT_0;
    return line || input.ended != 0;
  });
  return line || WaitForSingleObject(input.lines, 0) == WAIT_OBJECT_0;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Nearest rank: the smallest value with at least p of the values at or below it.
  size_t rank = static_cast<size_t>(p * static_cast<double>(v.size()) + 0.999999);
  rank = std::clamp<size_t>(rank, 1, v.size());
  return v[rank - 1];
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
  int count = 20, w = 400, h = 300, x = 600, y = 400, pauseMin = 100, pauseMax = 400, timeout = 5000, keep = 0;
  unsigned seed = 1;
  bool visibleAtCreate = false, burst = false, step = false;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool more = i + 1 < argc;
    if (a == L"--class" && more) cls = argv[++i];
    else if (a == L"--title" && more) title = argv[++i];
    else if (a == L"--count" && more) count = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    else if (a == L"--size" && more && ParsePair(argv[++i], L'x', w, h)) continue;
    else if (a == L"--pos" && more && ParsePair(argv[++i], L',', x, y)) continue;
    else if (a == L"--pause" && more && ParsePair(argv[++i], L',', pauseMin, pauseMax)) continue;
    else if (a == L"--timeout" && more) timeout = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    else if (a == L"--keep" && more) keep = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
    else if (a == L"--seed" && more) seed = static_cast<unsigned>(std::wcstoul(argv[++i], nullptr, 10));
    else if (a == L"--visible-at-create") visibleAtCreate = true;
    else if (a == L"--burst") burst = true;
    else if (a == L"--step") step = true;
    else {
      std::fprintf(stderr, "vlatency: bad argument %ls\n", a.c_str());
      return 2;
    }
  }
  if (cls.empty() || count <= 0 || pauseMin < 0 || pauseMax < pauseMin) {
    std::fprintf(stderr, "usage: vlatency --class C --title T [--count N] [--pause MIN,MAX] [--timeout MS]\n");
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
    std::fprintf(stderr, "vlatency: RegisterClassExW failed (%lu)\n", GetLastError());
    return 2;
  }

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const double msPerTick = 1000.0 / static_cast<double>(frequency.QuadPart);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pause(pauseMin, pauseMax);

  std::vector<double> latencies, fromCreation, creating, existing, showing;
  int missed = 0, painted = 0;
  const DWORD style = WS_OVERLAPPEDWINDOW | (visibleAtCreate ? WS_VISIBLE : 0);
  g_windows.reserve(static_cast<size_t>(count));  // entries never move while windows run
  const auto open = [&]() -> bool {
    Tracked& t = g_windows.emplace_back();
    g_creating = &t;
    t.created = Now();
    HWND window = CreateWindowExW(0, cls.c_str(), title.c_str(), style, x, y, w, h, nullptr, nullptr, instance,
                                  nullptr);
    g_creating = nullptr;
    if (!window) {
      std::fprintf(stderr, "vlatency: CreateWindowExW failed (%lu)\n", GetLastError());
      return false;
    }
    t.window = window;
    t.shown = Now();
    if (!visibleAtCreate) {
      ShowWindow(window, SW_SHOWNORMAL);
      UpdateWindow(window);
    }
    return true;
  };
  const auto report = [&](size_t index) {
    const Tracked& t = g_windows[index];
    painted += t.painted;
    creating.push_back(static_cast<double>(t.shown - t.created) * msPerTick);
    const auto since = [&](LONGLONG at) { return at == 0 ? -1.0 : static_cast<double>(at - t.created) * msPerTick; };
    existing.push_back(since(t.exists));
    if (t.showing != 0) showing.push_back(since(t.showing));
    if (t.ending == Ending::None) {
      ++missed;
      std::printf("{\"window\":%zu,\"gone\":false,\"exists_ms\":%.2f,\"showing_ms\":%.2f}\n", index + 1,
                  since(t.exists), since(t.showing));
    } else {
      const double ms = static_cast<double>(t.gone - t.shown) * msPerTick;
      const double sinceCreation = static_cast<double>(t.gone - t.created) * msPerTick;
      latencies.push_back(ms);
      fromCreation.push_back(sinceCreation);
      std::printf("{\"window\":%zu,\"gone\":true,\"by\":\"%s\",\"ms\":%.2f,\"created_ms\":%.2f,\"painted\":%s,"
                  "\"exists_ms\":%.2f,\"showing_ms\":%.2f}\n",
                  index + 1, Name(t.ending), ms, sinceCreation, t.painted ? "true" : "false", since(t.exists),
                  since(t.showing));
    }
    std::fflush(stdout);
  };
  // Closed windows destroy themselves (given two seconds); a hidden one, or one the other
  // program left alone, is ours to remove at once.
  const auto remove = [](const Tracked& t) {
    if (t.ending == Ending::Closed) PumpUntil([&t] { return t.destroyed; }, 2000);
    if (!t.destroyed && IsWindow(t.window)) DestroyWindow(t.window);
  };
  const auto keepAll = [&] {
    if (keep <= 0) return false;
    PumpUntil([] { return std::all_of(g_windows.begin(), g_windows.end(), [](const Tracked& t) { return t.destroyed; }); },
              static_cast<DWORD>(keep));
    for (const Tracked& t : g_windows) remove(t);
    return true;
  };
  StepInput steps;
  if (step) {
    steps.lines = CreateSemaphoreW(nullptr, 0, 1 << 20, nullptr);
    if (steps.lines == nullptr || CreateThread(nullptr, 0, ReadSteps, &steps, 0, nullptr) == nullptr) return 2;
  }
  if (burst) {
    for (int i = 0; i < count; ++i)
      if (!open()) return 2;
    PumpUntil([] { return std::all_of(g_windows.begin(), g_windows.end(),
                                      [](const Tracked& t) { return t.ending != Ending::None; }); },
              static_cast<DWORD>(timeout));
    for (size_t i = 0; i < g_windows.size(); ++i) report(i);
    if (!keepAll())
      for (const Tracked& t : g_windows) remove(t);
  } else {
    for (int i = 0; i < count; ++i) {
      if (step) {
        if (!NextStep(steps, [](auto done) { PumpUntil(done, INFINITE); })) break;
      } else {
        PumpUntil([] { return false; }, static_cast<DWORD>(pause(random)));
      }
      if (!open()) return 2;
      const Tracked& t = g_windows.back();
      PumpUntil([&t] { return t.ending != Ending::None; }, static_cast<DWORD>(timeout));
      report(g_windows.size() - 1);
      if (keep <= 0) remove(t);
    }
    keepAll();
  }

  std::printf("{\"summary\":true,\"count\":%d,\"gone\":%zu,\"missed\":%d,\"painted\":%d,\"median_ms\":%.2f,"
              "\"p90_ms\":%.2f,\"created_median_ms\":%.2f,\"created_p90_ms\":%.2f,\"min_ms\":%.2f,\"max_ms\":%.2f,"
              "\"create_call_median_ms\":%.2f,\"exists_median_ms\":%.2f,\"showing_median_ms\":%.2f}\n",
              static_cast<int>(g_windows.size()), latencies.size(), missed, painted, Median(latencies),
              Percentile(latencies, 0.9),
              Median(fromCreation), Percentile(fromCreation, 0.9),
              latencies.empty() ? 0 : *std::min_element(latencies.begin(), latencies.end()),
              latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()), Median(creating),
              Median(existing), Median(showing));
  std::fflush(stdout);
  return missed ? 1 : 0;
}
