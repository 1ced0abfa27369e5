/*
 * Picks the window under the cursor, preferring the smallest visible sibling that holds the point,
 * and climbs a bounded parent chain. Both functions read windows only through the PointerWindows
 * and WindowLookup ports.
 */
#include "common/window_picker.h"

namespace vantrel {

namespace {

// Half-open: a point on the right or bottom edge lies outside, so two adjacent rectangles never
// both hold it.
bool Contains(const WindowRect& r, ScreenPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

long long Area(const WindowRect& r) {
  return static_cast<long long>(r.right - r.left) * static_cast<long long>(r.bottom - r.top);
}

}  // namespace

WindowHandle WindowUnderCursor(const PointerWindows& pointer, const WindowLookup& lookup) {
  const ScreenPoint point = pointer.CursorPosition();
  const WindowHandle first = pointer.WindowAt(point);
  if (first == 0) return 0;
  const WindowHandle parent = pointer.Parent(first);
  if (parent == 0) return first;

  WindowHandle best = first;
  long long bestArea = Area(lookup.Rect(first).value_or(WindowRect{}));
  for (WindowHandle sibling = pointer.NextSibling(first); sibling != 0; sibling = pointer.NextSibling(sibling)) {
    const std::optional<WindowRect> rect = lookup.Rect(sibling);
    // Walking from the first window onward, a sibling competes only with a rectangle holding the
    // point, the same parent and visibility.
    if (!rect || !Contains(*rect, point) || pointer.Parent(sibling) != parent || !lookup.IsVisible(sibling)) continue;
    if (Area(*rect) < bestArea) {
      best = sibling;
      bestArea = Area(*rect);
    }
  }
  return best;
}

WindowHandle TopAncestor(const PointerWindows& pointer, WindowHandle window, int maxSteps) {
  for (int step = 0; step < maxSteps; ++step) {
    const WindowHandle parent = pointer.Parent(window);
    // A window with no parent ends the climb early; after maxSteps steps the window reached is
    // returned even if it has a parent.
    if (parent == 0) break;
    window = parent;
  }
  return window;
}

}  // namespace vantrel
