/*
 * Works out when each subscribed list is next fetched, from its stored times and failure count.
 * IsFetchDue compares that time with now, and also treats a last time in the future as due.
 */
#include "subscriptions/subscription_schedule.h"

#include <limits>

namespace vantrel {

ClockSeconds BackOffAfter(int failures) {
  // Counts of 0 or less also give one hour.
  if (failures <= 1) return 3600;
  if (failures == 2) return 4 * 3600;
  return kUpdateInterval;
}

ClockSeconds NextFetchAt(const Subscription& subscription) {
  if (!subscription.enabled) return std::numeric_limits<ClockSeconds>::max();
  // Failures take precedence over the good-copy time. With 2 failures and the last try at 1000,
  // the next fetch is at 1000 + 4 * 3600 = 15400.
  if (subscription.failureCount > 0) return subscription.lastAttempt + BackOffAfter(subscription.failureCount);
  // Time 0 has always passed, so a list with no good copy is due at once.
  if (!subscription.HasGoodCopy()) return 0;
  return subscription.lastSuccess + kUpdateInterval;
}

bool IsFetchDue(const Subscription& subscription, ClockSeconds now) {
  if (!subscription.enabled) return false;
  // A clock set back must not hold a list off until it catches up again.
  const ClockSeconds last = subscription.failureCount > 0 ? subscription.lastAttempt : subscription.lastSuccess;
  if (last > now) return true;
  return now >= NextFetchAt(subscription);
}

}  // namespace vantrel
