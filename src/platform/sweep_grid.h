#pragma once
// The points a notification-area sweep visits: every second pixel, row by row from the
// top, left to right within a row.
#include <vector>

#include "platform/pointer_windows.h"

namespace vantrel {

std::vector<ScreenPoint> SweepGrid(int width, int height);

}  // namespace vantrel
