#pragma once
// A list's column widths fitted to the list's width, so no horizontal scroll bar is needed
// at any DPI or window size.
#include <span>
#include <vector>

namespace vantrel {

// Columns no wider than `narrow` keep their width (a hidden one, 0, stays hidden); the
// wider ones share what is left in proportion to their set widths, each at least `least`
// (a list too small for that scrolls). Widths and limits in the same pixels.
std::vector<int> FitColumns(std::span<const int> widths, int available, int narrow, int least);

}  // namespace vantrel
