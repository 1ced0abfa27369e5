/*
 * Reads a window's stored title into a buffer of kTitleUnitsRead + 1 units and trims it to the
 * units copied. The result is empty when nothing was copied.
 */
#include "platform/win32/stored_title.h"

#include "platform/window_ports.h"

namespace vantrel::win32 {

std::wstring StoredTitle(HWND hwnd) {
  std::wstring title(static_cast<std::size_t>(kTitleUnitsRead) + 1, L'\0');
  const int copied = InternalGetWindowText(hwnd, title.data(), kTitleUnitsRead + 1);
  title.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return title;
}

}  // namespace vantrel::win32
