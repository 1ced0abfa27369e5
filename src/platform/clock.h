#pragma once
#include <cstdint>

namespace vantrel {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  // The user's locale setting: true for a 24-hour clock.
  virtual bool Uses24HourClock() const = 0;
  // Milliseconds since an arbitrary start, for waits and timing.
  virtual std::uint64_t TickCount() const = 0;
};

}  // namespace vantrel
