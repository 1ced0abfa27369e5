#pragma once
// The DPI a window is shown at, and placing controls by their 96-DPI layout.
#include <windows.h>

#include "platform/geometry.h"

namespace vantrel::win32 {

// GetDpiForWindow exists from Windows 10 on; older systems have one DPI for everything.
int DpiOf(HWND hwnd);

// Moves and sizes a child to a 96-DPI place scaled to `dpi`.
void PlaceScaled(HWND hwnd, const Rect& place, int dpi);
// Moves and sizes a child to a place in pixels.
void Place(HWND hwnd, const Rect& place);

// The work area (the screen without the taskbar) of the monitor that holds most of the
// window, or the nearest one.
ScreenRect WorkAreaOf(HWND hwnd);
// Moves the top-level window, and shrinks it where it is larger, into its monitor's work
// area; a maximised or minimised window is left as it is.
void FitInWorkArea(HWND hwnd);

}  // namespace vantrel::win32
