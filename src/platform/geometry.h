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

}  // namespace vantrel
