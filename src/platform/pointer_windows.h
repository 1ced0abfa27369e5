#pragma once
// What lies under the mouse, for the drag capture of the rule editors.
#include <string>

#include "platform/window_ports.h"

namespace vantrel {

struct ScreenPoint {
  long x = 0, y = 0;
};

class PointerWindows {
 public:
  virtual ~PointerWindows() = default;
  virtual ScreenPoint CursorPosition() const = 0;
  // The window at that point (WindowFromPoint); 0 when none.
  virtual WindowHandle WindowAt(ScreenPoint point) const = 0;
  // The parent of a child; the owner of an owned pop-up; 0 for other top-level windows.
  virtual WindowHandle Parent(WindowHandle window) const = 0;
  // The next window in the sibling order; 0 after the last.
  virtual WindowHandle NextSibling(WindowHandle window) const = 0;
  // The text the window answers when asked (WM_GETTEXT), or the title Windows keeps for it
  // when it does not answer in time; "" for no window.
  virtual std::string WindowText(WindowHandle window) const = 0;
  // The class name, up to 258 characters.
  virtual std::string LongClassName(WindowHandle window) const = 0;
};

}  // namespace vantrel
