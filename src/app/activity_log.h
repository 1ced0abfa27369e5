#pragma once
#include <string>

#include "platform/clock.h"

namespace vantrel {

// "yyyy-MM-dd hh:mm:ss": 19 characters; on a 12-hour clock the hour runs 01 to 12 and no
// AM/PM marker is written.
std::string FormatLogTime(const LocalTime& time, bool uses24HourClock);

// The text one log entry appends: an empty line, a blank, the time, the message.
std::string LogLineText(const std::string& timeText, const std::string& message);

}  // namespace vantrel
