#include "platform/win32/dpi.h"

#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

int DpiOf(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    const UINT dpi = getDpiForWindow(hwnd);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  const UniqueScreenDc screen(GetDC(nullptr));
  return screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
}

void PlaceScaled(HWND hwnd, const Rect& place, int dpi) {
  SetWindowPos(hwnd, nullptr, ScaleForDpi(place.left, dpi), ScaleForDpi(place.top, dpi), ScaleForDpi(place.width, dpi),
               ScaleForDpi(place.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vantrel::win32
