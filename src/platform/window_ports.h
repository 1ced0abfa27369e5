#pragma once
// Other programs' top-level windows. Handles travel as numbers here (0 = none) and as
// decimal text between the commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

using WindowHandle = std::uint64_t;

// A handle as the editors' fields hold it: decimal digits; anything else (an empty field,
// text typed by the user) reads as no window.
inline WindowHandle WindowHandleFromText(const std::string& text) {
  WindowHandle value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<WindowHandle>(c - '0');
  }
  return value;
}

struct WindowRect {
  long left = 0, top = 0, right = 0, bottom = 0;
};

// How much of a window's title is read, in UTF-16 units: one more than the longest title a
// rule can hold (255), so a longer title still never equals a rule's, and a program that
// gives its window a title of a megabyte cannot make every pass read and match it whole.
inline constexpr int kTitleUnitsRead = 256;

// A top-level window with the class and title FindTopWindow compares.
struct TopWindowName {
  WindowHandle window = 0;
  std::string className;
  std::string title;
};

// Looking windows up and measuring them, as a monitor pass does.
class WindowLookup {
 public:
  virtual ~WindowLookup() = default;
  // The first top-level window after `after` (0: from the top) in Z order whose class and
  // title match as whole texts, ignoring letter case; nullopt matches anything, while an
  // empty title matches only an untitled window. 0 when none.
  virtual WindowHandle FindTopWindow(const std::optional<std::string>& className,
                                     const std::optional<std::string>& title, WindowHandle after = 0) const = 0;
  // Every top-level window in Z order, as FindTopWindow walks them, with its whole class
  // name and title: one walk answers every look-up of a pass.
  virtual std::vector<TopWindowName> TopWindowNames() const = 0;
  // One window's class name and title, as TopWindowNames reads them.
  virtual TopWindowName NameOf(WindowHandle window) const = 0;
  // The text with letter case folded as FindTopWindow ignores it: two texts match there
  // exactly when their folds are equal.
  virtual std::string FoldCase(const std::string& text) const = 0;
  virtual std::optional<WindowRect> Rect(WindowHandle window) const = 0;
  virtual bool Exists(WindowHandle window) const = 0;
  virtual bool IsVisible(WindowHandle window) const = 0;
};

struct WindowInfo {
  WindowHandle window = 0;
  std::uint32_t processId = 0;
  std::uint32_t threadId = 0;
  std::string title;
  std::string className;
};

// What a window is and who owns it.
class WindowInspection {
 public:
  virtual ~WindowInspection() = default;
  virtual std::uint32_t ProcessId(WindowHandle window) const = 0;
  virtual std::uint32_t ThreadId(WindowHandle window) const = 0;
  virtual std::string Title(WindowHandle window) const = 0;
  // At most 49 characters.
  virtual std::string ClassName(WindowHandle window) const = 0;
  // Every top-level window in Z order.
  virtual std::vector<WindowInfo> TopWindows() const = 0;
  // Whether the window is the desktop itself or the shell's desktop window.
  virtual bool IsDesktopWindow(WindowHandle window) const = 0;
};

// Acting on windows; failures are ignored by every caller.
class WindowActions {
 public:
  virtual ~WindowActions() = default;
  virtual void PostClose(WindowHandle window) = 0;
  virtual void HideAsync(WindowHandle window) = 0;
  // Gives a hidden window back: shown and activated, without waiting for its owner thread,
  // and left alone from then on by the hook inside its program (预先拦截), which would
  // otherwise hide it again at that very activation.
  virtual void ShowAsync(WindowHandle window) = 0;
  // Re-parents the window under a new hidden dialog window and destroys that, taking the
  // window down with it even when it ignores WM_CLOSE.
  // Re-parenting waits on the window's thread, and a hung program would hang the caller
  // with it: the thread is asked first, for a few milliseconds at most, and a window whose
  // thread does not answer is left as it is (false). Call it only for a window that has
  // answered a Ping, so a hung one costs no wait at all.
  virtual bool ForceClose(WindowHandle window) = 0;
  // Sends the window's thread a message that asks for nothing and returns at once; its
  // answer, when the thread gets to it, is noted for Answered.
  virtual void Ping(WindowHandle window) = 0;
  // Whether the window's thread has answered a Ping since the last call; the answer is
  // taken, so the next call needs a new Ping.
  virtual bool Answered(WindowHandle window) = 0;
  // Restored, brought to the front, not topmost, neither moved nor sized.
  virtual void Activate(WindowHandle window) = 0;
};

}  // namespace vantrel
