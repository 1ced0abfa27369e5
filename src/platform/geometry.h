#pragma once
// Places in pixels at 96 DPI, and their scaling to a monitor's DPI.

namespace vantrel {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// A length at 96 DPI scaled to the monitor's DPI, rounded to the nearest pixel.
inline int ScaleForDpi(int length, int dpi) {
  const long long scaled = static_cast<long long>(length) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
}

// A window's or a monitor's rectangle on the screen, right and bottom exclusive.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The window moved, and shrunk where it is larger, so that it lies inside the work area:
// its title bar and its first columns are never off the screen, whatever the DPI.
ScreenRect FitInside(const ScreenRect& window, const ScreenRect& area);

// A window of this size centred in the work area, shrunk to it where it is larger.
ScreenRect CentredIn(int width, int height, const ScreenRect& area);

}  // namespace vantrel
