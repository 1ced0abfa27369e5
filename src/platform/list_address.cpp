/*
 * Checks a subscription address piece by piece and, when it passes, returns its host in lower
 * case. CheckSubscriptionAddress first rejects empty, overlong or blank-bearing text, then reads
 * the scheme without regard to letter case. It cuts the authority at the first '/', '?' or '#',
 * splits off a port at the last colon and checks the host. Only then does it require that plain
 * http reaches a loopback host.
 */
#include "platform/list_address.h"

#include <cctype>

namespace vantrel {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// Letters, digits, '-' and '.' (an IPv6 literal is not taken: none is needed).
bool IsHostName(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.' || host.front() == '-') return false;
  for (const char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  return host.find("..") == std::string_view::npos;
}

bool IsPort(std::string_view port) {
  // Five digits at most keeps the value below 100000, so the unsigned sum cannot overflow; "65536"
  // passes the length test but fails the range, and so does "0".
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) { return host == "127.0.0.1" || host == "localhost"; }

AddressCheck CheckSubscriptionAddress(std::string_view address) {
  if (address.empty()) return {AddressFault::kEmpty, {}};
  if (address.size() > kMaxAddressLength) return {AddressFault::kTooLong, {}};
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    // This rejects spaces, tabs, line breaks and DEL anywhere in the address; bytes from 0x80 up
    // pass here but fail IsHostName when they fall in the host.
    if (byte <= 0x20 || byte == 0x7F) return {AddressFault::kHasBlank, {}};
  }
  bool secure = false;
  std::string_view rest;
  if (StartsWithNoCase(address, "https://")) {
    secure = true;
    rest = address.substr(8);
  } else if (StartsWithNoCase(address, "http://")) {
    rest = address.substr(7);
  } else {
    return {AddressFault::kNotHttps, {}};
  }
  const std::size_t end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  if (authority.find('@') != std::string_view::npos) return {AddressFault::kHasUser, {}};
  std::string_view host = authority;
  if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    if (!IsPort(authority.substr(colon + 1))) return {AddressFault::kBadHost, {}};
    host = authority.substr(0, colon);
  }
  if (!IsHostName(host)) return {AddressFault::kBadHost, {}};
  std::string lowerHost = Lower(host);
  if (!secure && !IsLoopbackHost(lowerHost)) return {AddressFault::kNotHttps, {}};
  return {AddressFault::kNone, std::move(lowerHost)};
}

}  // namespace vantrel
