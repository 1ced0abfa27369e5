#include "platform/geometry.h"

#include <algorithm>

namespace vantrel {

ScreenRect FitInside(const ScreenRect& window, const ScreenRect& area) {
  const int width = std::min(window.Width(), area.Width());
  const int height = std::min(window.Height(), area.Height());
  // Moved no further than it must: a window already inside stays where the user put it.
  const int left = std::clamp(window.left, area.left, area.right - width);
  const int top = std::clamp(window.top, area.top, area.bottom - height);
  return {left, top, left + width, top + height};
}

ScreenRect CentredIn(int width, int height, const ScreenRect& area) {
  width = std::min(width, area.Width());
  height = std::min(height, area.Height());
  const int left = area.left + (area.Width() - width) / 2;
  const int top = area.top + (area.Height() - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace vantrel
