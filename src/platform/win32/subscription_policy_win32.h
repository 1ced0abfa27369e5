/*
 * Windows version of the subscription policy port, read from the registry.
 */
#pragma once
#include "platform/subscription_policy.h"

namespace vantrel::win32 {

class RegistrySubscriptionPolicy final : public SubscriptionPolicy {
 public:
  std::vector<std::string> PolicyAddresses() const override;
};

}  // namespace vantrel::win32
