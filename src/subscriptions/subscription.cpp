/*
 * Gives a subscription the name that the window shows, and turns an address fault into the
 * window's text.
 */
#include "subscriptions/subscription.h"

#include "subscriptions/subscription_texts.h"

namespace vantrel {

std::string ShownSubscriptionName(const Subscription& subscription) {
  // The file's name comes first. Without one, the host of an address that passes the check is
  // used, or else the address as stored.
  if (!subscription.name.empty()) return subscription.name;
  const AddressCheck check = CheckSubscriptionAddress(subscription.address);
  return check.ok() ? check.host : subscription.address;
}

const char* DescribeAddressFault(AddressFault fault) {
  switch (fault) {
    case AddressFault::kNone: return "";
    case AddressFault::kEmpty: return text::kAddressEmpty;
    case AddressFault::kNotHttps: return text::kAddressNotHttps;
    case AddressFault::kBadHost: return text::kAddressBadHost;
    case AddressFault::kTooLong: return text::kAddressTooLong;
    case AddressFault::kHasBlank: return text::kAddressHasBlank;
    case AddressFault::kHasUser: return text::kAddressHasUser;
  }
  // Reached only for a value outside the enum, which gets no text, like kNone.
  return "";
}

}  // namespace vantrel
