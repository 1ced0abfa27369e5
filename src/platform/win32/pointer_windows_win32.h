/*
 * Binds the PointerWindows queries to Win32: the logic asks about the cursor and the window tree
 * under it, and each call turns a WindowHandle straight into an HWND.
 */
#pragma once
#include "platform/pointer_windows.h"

namespace vantrel::win32 {

class Win32PointerWindows final : public PointerWindows {
 public:
  ScreenPoint CursorPosition() const override;
  WindowHandle WindowAt(ScreenPoint point) const override;
  WindowHandle Parent(WindowHandle window) const override;
  WindowHandle NextSibling(WindowHandle window) const override;
  std::string WindowText(WindowHandle window) const override;
  std::string LongClassName(WindowHandle window) const override;
};

}  // namespace vantrel::win32
