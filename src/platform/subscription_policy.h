#pragma once
// The lists an administrator gives every user of the machine: the string values under
// HKLM\SOFTWARE\Policies\KQX\Vantrel\Subscriptions, one address each.
#include <string>
#include <vector>

namespace vantrel {

inline constexpr const wchar_t* kSubscriptionPolicyKey = L"SOFTWARE\\Policies\\KQX\\Vantrel\\Subscriptions";

class SubscriptionPolicy {
 public:
  virtual ~SubscriptionPolicy() = default;
  // The addresses, in the order the values are listed; none when the key is missing.
  virtual std::vector<std::string> PolicyAddresses() const = 0;
};

}  // namespace vantrel
