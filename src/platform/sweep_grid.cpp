#include "platform/sweep_grid.h"

namespace vantrel {

std::vector<ScreenPoint> SweepGrid(int width, int height) {
  std::vector<ScreenPoint> points;
  if (width < 2 || height < 2) return points;
  points.reserve(static_cast<std::size_t>(width / 2) * static_cast<std::size_t>(height / 2));
  for (int row = 1; row <= height / 2; ++row)
    for (int column = 1; column <= width / 2; ++column) points.push_back({2L * column, 2L * row});
  return points;
}

}  // namespace vantrel
