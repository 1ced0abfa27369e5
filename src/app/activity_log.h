#pragma once
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace vantrel {

// "yyyy-MM-dd hh:mm:ss": 19 characters; on a 12-hour clock the hour runs 01 to 12 and no
// AM/PM marker is written.
std::string FormatLogTime(const LocalTime& time, bool uses24HourClock);

// The message as the log may show it: every control character (C0, DEL, C1 such as
// U+0085 NEXT LINE) and the line and paragraph separators U+2028 and U+2029 become "?".
// A title or label comes from a window or a rule someone else wrote; raw, its line breaks
// would start lines that look like the program's own.
std::string LogSafeText(std::string_view message);

// The text one log entry appends: an empty line, a blank, the time, the message made safe
// (LogSafeText). The frame's own line breaks are the only ones an entry holds, whoever
// calls it and whatever the message.
std::string LogLineText(const std::string& timeText, const std::string& message);

}  // namespace vantrel
