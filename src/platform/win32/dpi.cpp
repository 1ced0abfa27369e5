/*
 * Finds a window's DPI, per window where the system offers it and per screen otherwise, and places
 * windows in pixels or in 96-DPI layout scaled to that DPI, pulling top-level windows back into
 * their monitor's work area.
 */
#include "platform/win32/dpi.h"

#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

int DpiOf(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // Looked up once by name, because older user32 lacks the export; the static keeps the result,
  // null included, for every later call.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(hwnd);
    // A zero comes back for a handle that is not a window, so the screen's DPI is used instead.
    if (dpi != 0) return static_cast<int>(dpi);
  }
  const UniqueScreenDc screen(GetDC(nullptr));
  // Without a screen DC, 96 is the unscaled baseline the layouts are written for.
  return screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
}

void Place(HWND hwnd, const Rect& place) {
  SetWindowPos(hwnd, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

ScreenRect WorkAreaOf(HWND hwnd) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
    return {monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return {work.left, work.top, work.right, work.bottom};
}

void FitInWorkArea(HWND hwnd) {
  if (IsZoomed(hwnd) || IsIconic(hwnd)) return;
  RECT r{};
  if (!GetWindowRect(hwnd, &r)) return;
  const ScreenRect now{r.left, r.top, r.right, r.bottom};
  const ScreenRect fitted = FitInside(now, WorkAreaOf(hwnd));
  // A window that already fits is not moved, so no needless SetWindowPos is made.
  if (fitted == now) return;
  SetWindowPos(hwnd, nullptr, fitted.left, fitted.top, fitted.Width(), fitted.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceScaled(HWND hwnd, const Rect& place, int dpi) {
  SetWindowPos(hwnd, nullptr, ScaleForDpi(place.left, dpi), ScaleForDpi(place.top, dpi), ScaleForDpi(place.width, dpi),
               ScaleForDpi(place.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vantrel::win32
