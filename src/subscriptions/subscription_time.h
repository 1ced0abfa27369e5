#pragma once
// The local clock's time as a count of seconds, to store and to compare with a day.
#include "platform/clock.h"
#include "subscriptions/subscription.h"

namespace vantrel {

ClockSeconds SecondsOf(const LocalTime& time);
LocalTime LocalTimeOf(ClockSeconds seconds);

}  // namespace vantrel
