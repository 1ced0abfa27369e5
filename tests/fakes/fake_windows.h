#pragma once
// Top-level windows of the simulated desktop, in Z order (first is topmost), and the
// event loop that delivers posted closes while a wait dispatches.
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/pointer_windows.h"
#include "platform/window_ports.h"

namespace vantrel::fakes {

struct FakeWindow {
  WindowHandle handle = 0;
  std::uint32_t processId = 0;
  std::uint32_t threadId = 0;
  std::string title;
  std::string className;
  WindowRect rect{0, 0, 400, 300};
  bool visible = true;
  bool ignoresClose = false;
  WindowHandle parent = 0;  // the parent of a child, the owner of an owned pop-up
  bool child = false;       // a child's siblings share its parent; top-level windows are siblings
  bool survivesForce = false;  // as a window of a program with higher rights would
  bool hung = false;           // its thread answers no message
};

inline std::string FoldAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Letter case as the system ignores it when it compares window classes and titles: one
// code point for another, never a change of length (ß stays ß). ASCII, Latin-1, Greek,
// Cyrillic and full-width letters here, enough for the tests' texts.
inline std::string FoldWindowText(const std::string& text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
      c += 0x20;
    else if (c >= 0x400 && c <= 0x40F)
      c += 0x50;
    if (c < 0x80) {
      folded += static_cast<char>(c);
    } else if (c < 0x800) {
      folded += static_cast<char>(0xC0 | (c >> 6));
      folded += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      folded += static_cast<char>(0xE0 | (c >> 12));
      folded += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      folded += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      folded.append(text, i, length);  // letters outside the BMP have no case here
    }
    i += length;
  }
  return folded;
}

class FakeWindows final : public WindowLookup, public WindowInspection, public WindowActions {
 public:
  // Adds a window below the existing ones; gives its handle.
  WindowHandle Add(FakeWindow window) {
    window.handle = m_nextHandle;
    m_nextHandle += 4;
    windows.push_back(window);
    return window.handle;
  }
  const FakeWindow* Get(WindowHandle handle) const {
    auto found = std::find_if(windows.begin(), windows.end(), [&](const FakeWindow& w) { return w.handle == handle; });
    return found == windows.end() ? nullptr : &*found;
  }

  WindowHandle FindTopWindow(const std::optional<std::string>& className, const std::optional<std::string>& title,
                             WindowHandle after) const override {
    ++lookups;
    bool passed = after == 0;
    for (const FakeWindow& w : windows) {
      if (w.child) continue;  // only the desktop's own children are walked
      if (!passed) {
        passed = w.handle == after;
        continue;
      }
      if (className && FoldWindowText(*className) != FoldWindowText(w.className)) continue;
      if (title && FoldWindowText(*title) != FoldWindowText(w.title)) continue;
      return w.handle;
    }
    return 0;
  }
  std::vector<TopWindowName> TopWindowNames() const override {
    ++walks;
    std::vector<TopWindowName> list;
    for (const FakeWindow& w : windows)
      if (!w.child) list.push_back({w.handle, w.className, w.title});
    return list;
  }
  TopWindowName NameOf(WindowHandle window) const override {
    const FakeWindow* w = Get(window);
    return w ? TopWindowName{w->handle, w->className, w->title} : TopWindowName{window, "", ""};
  }
  std::string FoldCase(const std::string& text) const override { return FoldWindowText(text); }
  std::optional<WindowRect> Rect(WindowHandle window) const override {
    const FakeWindow* w = Get(window);
    if (!w) return std::nullopt;
    return w->rect;
  }
  bool Exists(WindowHandle window) const override { return Get(window) != nullptr; }
  bool IsVisible(WindowHandle window) const override {
    const FakeWindow* w = Get(window);
    return w && w->visible;
  }

  std::uint32_t ProcessId(WindowHandle window) const override { return Get(window) ? Get(window)->processId : 0; }
  std::uint32_t ThreadId(WindowHandle window) const override { return Get(window) ? Get(window)->threadId : 0; }
  std::string Title(WindowHandle window) const override { return Get(window) ? Get(window)->title : ""; }
  std::string ClassName(WindowHandle window) const override {
    return Get(window) ? Get(window)->className.substr(0, 49) : "";
  }
  std::vector<WindowInfo> TopWindows() const override {
    std::vector<WindowInfo> list;
    for (const FakeWindow& w : windows)
      if (!w.child) list.push_back({w.handle, w.processId, w.threadId, w.title, w.className.substr(0, 49)});
    return list;
  }

  // A posted close takes effect when the event loop next dispatches, unless ignored.
  void PostClose(WindowHandle window) override {
    actions.push_back("close " + std::to_string(window));
    if (Get(window) && !Get(window)->ignoresClose) m_pendingCloses.push_back(window);
  }
  void HideAsync(WindowHandle window) override {
    actions.push_back("hide " + std::to_string(window));
    for (FakeWindow& w : windows)
      if (w.handle == window) w.visible = false;
  }
  void ShowAsync(WindowHandle window) override {
    actions.push_back("show " + std::to_string(window));
    for (FakeWindow& w : windows)
      if (w.handle == window) w.visible = true;
  }
  bool ForceClose(WindowHandle window) override {
    if (Get(window) && Get(window)->hung) return false;  // asked first, and no answer came
    actions.push_back("force " + std::to_string(window));
    if (Get(window) && !Get(window)->survivesForce) Remove(window);
    return true;
  }
  void Activate(WindowHandle window) override { actions.push_back("activate " + std::to_string(window)); }
  bool IsDesktopWindow(WindowHandle window) const override { return desktopWindows.contains(window); }
  // A ping waits in the window's queue; a thread that is not hung has answered it by the
  // time anyone asks, a hung one answers once it runs again.
  void Ping(WindowHandle window) override {
    if (Get(window)) m_pinged.insert(window);
  }
  bool Answered(WindowHandle window) override {
    const FakeWindow* w = Get(window);
    return w && !w->hung && m_pinged.erase(window) != 0;
  }

  void DeliverPendingCloses() {
    for (WindowHandle window : m_pendingCloses) Remove(window);
    m_pendingCloses.clear();
  }
  void Remove(WindowHandle window) {
    std::erase_if(windows, [&](const FakeWindow& w) { return w.handle == window; });
  }

  std::vector<FakeWindow> windows;
  std::vector<std::string> actions;
  std::set<WindowHandle> desktopWindows;  // the desktop and the shell's desktop window
  mutable int lookups = 0;  // FindTopWindow calls
  mutable int walks = 0;    // TopWindowNames calls

 private:
  WindowHandle m_nextHandle = 0x10010;
  std::vector<WindowHandle> m_pendingCloses;
  std::set<WindowHandle> m_pinged;
};

class FakeEventLoop final : public EventLoop {
 public:
  explicit FakeEventLoop(FakeWindows& windows, std::uint64_t* clockTicks = nullptr)
      : ticks(clockTicks), m_windows(windows) {}
  void WaitDispatching(int milliseconds) override {
    waited.push_back(milliseconds);
    // A wait returns once more than its time has passed on the test's clock.
    if (ticks) *ticks += static_cast<std::uint64_t>(milliseconds) + 1;
    DispatchPending();
  }
  void DispatchPending() override {
    m_windows.DeliverPendingCloses();
    if (duringDispatch) {
      auto hook = std::move(duringDispatch);  // once: a hook may wait itself
      duringDispatch = nullptr;
      hook();
    }
  }
  std::vector<int> waited;
  std::uint64_t* ticks = nullptr;  // the clock that waits move on, when there is one
  // Runs inside the next dispatch, as a timer tick or a click would.
  std::function<void()> duringDispatch;

 private:
  FakeWindows& m_windows;
};

// The mouse over the simulated desktop: where it points and what lies there.
class FakePointerWindows final : public PointerWindows {
 public:
  explicit FakePointerWindows(const FakeWindows& windows) : m_windows(windows) {}
  ScreenPoint CursorPosition() const override { return cursor; }
  WindowHandle WindowAt(ScreenPoint) const override { return windowAtCursor; }
  WindowHandle Parent(WindowHandle window) const override {
    const FakeWindow* w = m_windows.Get(window);
    return w ? w->parent : 0;
  }
  WindowHandle NextSibling(WindowHandle window) const override {
    const FakeWindow* w = m_windows.Get(window);
    if (!w) return 0;
    bool passed = false;
    for (const FakeWindow& other : m_windows.windows) {
      if (passed && other.child == w->child && (!w->child || other.parent == w->parent)) return other.handle;
      passed = passed || other.handle == window;
    }
    return 0;
  }
  std::string WindowText(WindowHandle window) const override {
    const FakeWindow* w = m_windows.Get(window);
    return w ? w->title : "";
  }
  std::string LongClassName(WindowHandle window) const override {
    const FakeWindow* w = m_windows.Get(window);
    return w ? w->className.substr(0, 258) : "";
  }

  ScreenPoint cursor;
  WindowHandle windowAtCursor = 0;

 private:
  const FakeWindows& m_windows;
};

}  // namespace vantrel::fakes
