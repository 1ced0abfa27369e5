#pragma once
// One subscribed list as it is stored: where it comes from, what the last fetch brought.
#include <cstdint>
#include <string>

#include "platform/list_address.h"
#include "platform/list_fetcher.h"
#include "storage/rules.h"

namespace vantrel {

// Seconds on the local clock, counted from 1970-01-01 00:00 (subscription_time.h).
using ClockSeconds = std::int64_t;

struct Subscription {
  RecordId id = 0;
  std::string address;
  std::string name;             // the file's "name"; "" until one is read (the host names it)
  bool enabled = true;
  bool setByAdministrator = false;
  std::string etag;             // of the last good copy, for a conditional request
  std::string lastModified;
  ClockSeconds lastSuccess = 0; // 0: never fetched a good copy
  ClockSeconds lastAttempt = 0;
  std::string lastError;        // "" after a success
  int failureCount = 0;         // failures since the last success
  FetchFailure lastFailure = FetchFailure::kNone;
  std::size_t ruleCount = 0;    // rules of the last good copy

  bool HasGoodCopy() const { return lastSuccess != 0; }
};

// The name the window and the log show: the file's, else the address's host.
std::string ShownSubscriptionName(const Subscription& subscription);

// Why an address is refused, as the window says it.
const char* DescribeAddressFault(AddressFault fault);

}  // namespace vantrel
