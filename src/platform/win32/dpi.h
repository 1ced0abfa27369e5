#pragma once
// The DPI a window is shown at, and placing controls by their 96-DPI layout.
#include <windows.h>

#include "platform/geometry.h"

namespace vantrel::win32 {

// GetDpiForWindow exists from Windows 10 on; older systems have one DPI for everything.
int DpiOf(HWND hwnd);

// Moves and sizes a child to a 96-DPI place scaled to `dpi`.
void PlaceScaled(HWND hwnd, const Rect& place, int dpi);

}  // namespace vantrel::win32
