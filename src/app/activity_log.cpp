#include "app/activity_log.h"

#include <cstdio>

namespace vantrel {

std::string FormatLogTime(const LocalTime& time, bool uses24HourClock) {
  int hour = time.hour;
  if (!uses24HourClock) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                hour, time.minute, time.second);
  return text;
}

std::string LogLineText(const std::string& timeText, const std::string& message) {
  return "\r\n\r\n " + timeText + message;
}

}  // namespace vantrel
