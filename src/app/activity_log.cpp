/*
 * Produces the text of one activity-log entry: FormatLogTime stamps the time, LogSafeText
 * neutralises the message, and LogLineText joins the two after the entry's own blank-line frame.
 */
#include "app/activity_log.h"

#include <cstdio>

namespace vantrel {

std::string FormatLogTime(const LocalTime& time, bool uses24HourClock) {
  int hour = time.hour;
  if (!uses24HourClock) {
    // Midnight (0) and noon (12) both become 12, and 15 becomes 3.
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                hour, time.minute, time.second);
  return text;
}

std::string LogSafeText(std::string_view message) {
  std::string safe;
  safe.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    const auto next = [&](std::size_t ahead) {
      // Past the end this yields 0, which fits none of the ranges below, so a multi-byte sequence
      // cut off at the end is copied byte by byte.
      return i + ahead < message.size() ? static_cast<unsigned char>(message[i + ahead]) : 0;
    };
    if (byte < 0x20 || byte == 0x7F) {
      safe += '?';
    } else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {  // U+0080 to U+009F
      safe += '?';
      // Skips the continuation byte, so the bytes C2 85 yield a single "?".
      i += 1;
    } else if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {  // U+2028, U+2029
      safe += '?';
      i += 2;
    } else {
      safe += static_cast<char>(byte);
    }
  }
  return safe;
}

std::string LogLineText(const std::string& timeText, const std::string& message) {
  return "\r\n\r\n " + timeText + LogSafeText(message);
}

}  // namespace vantrel
