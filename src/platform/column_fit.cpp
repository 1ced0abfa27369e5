#include "platform/column_fit.h"

#include <algorithm>

namespace vantrel {

std::vector<int> FitColumns(std::span<const int> widths, int available, int narrow, int least) {
  std::vector<int> fitted(widths.begin(), widths.end());
  long long wide = 0;
  int left = available;
  for (int width : widths) {
    if (width > narrow) wide += width;
    else left -= width;
  }
  if (wide == 0) return fitted;
  for (int& width : fitted)
    if (width > narrow) width = std::max(least, static_cast<int>(static_cast<long long>(std::max(left, 0)) * width / wide));
  return fitted;
}

}  // namespace vantrel
