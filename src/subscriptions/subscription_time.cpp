/*
 * Converts between a broken-down local time and a count of seconds from 1970-01-01 00:00, using
 * whole days of the proleptic Gregorian calendar with no time zone or leap seconds. SecondsOf and
 * LocalTimeOf are inverses for in-range fields, so stored counts can be compared and shown again
 * as dates.
 */
#include "subscriptions/subscription_time.h"

namespace vantrel {

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March so the leap day falls at the end of the year; tracing 1970-01-01 gives
  // y 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

ClockSeconds SecondsOf(const LocalTime& time) {
  // A month outside 1..12 or a day outside 1..31 becomes 1, but a day past its month's end is not
  // clamped and rolls into the next month through the arithmetic; hour, minute and second are used
  // as given.
  const unsigned month = time.month >= 1 && time.month <= 12 ? static_cast<unsigned>(time.month) : 1u;
  const unsigned day = time.day >= 1 && time.day <= 31 ? static_cast<unsigned>(time.day) : 1u;
  return DaysFromCivil(time.year, month, day) * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

LocalTime LocalTimeOf(ClockSeconds seconds) {
  // Integer division truncates toward zero, so a negative count is floored by hand: -1 gives days
  // -1 and rest 86399, which is 1969-12-31 23:59:59.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // civil_from_days
  days += 719468;
  // Same era split as DaysFromCivil, floored for days before 0000-03-01.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  LocalTime time;
  time.year = static_cast<int>(y);
  time.month = static_cast<int>(m);
  time.day = static_cast<int>(d);
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest % 3600 / 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

}  // namespace vantrel
