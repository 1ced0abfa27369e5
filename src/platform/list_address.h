#pragma once
// Where a list may be fetched from: https:// anywhere, http:// only on this machine
// (127.0.0.1, localhost), where no one on the way can change what is read.
#include <string>
#include <string_view>

namespace vantrel {

enum class AddressFault { kNone, kEmpty, kNotHttps, kBadHost, kTooLong, kHasBlank, kHasUser };

struct AddressCheck {
  AddressFault fault = AddressFault::kNone;
  std::string host;  // lower case, without the port; set when there is no fault
  bool ok() const { return fault == AddressFault::kNone; }
};

// Kept within a stored text's 255 characters.
inline constexpr std::size_t kMaxAddressLength = 255;

AddressCheck CheckSubscriptionAddress(std::string_view address);
// Whether `host` (lower case) is this machine's own address, the only one plain http may reach.
bool IsLoopbackHost(std::string_view host);

}  // namespace vantrel
