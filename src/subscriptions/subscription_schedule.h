#pragma once
// When a list is fetched: at once when there is no good copy yet; a day after the last
// good one; after failures, 1 hour, 4 hours, then a day after the last try.
#include "subscriptions/subscription.h"

namespace vantrel {

inline constexpr ClockSeconds kUpdateInterval = 24 * 3600;

// The wait after the n-th failure in a row (n from 1).
ClockSeconds BackOffAfter(int failures);

// When the list is next due; a disabled list never is (returns 0 only for "now").
ClockSeconds NextFetchAt(const Subscription& subscription);
bool IsFetchDue(const Subscription& subscription, ClockSeconds now);

}  // namespace vantrel
