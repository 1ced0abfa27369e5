#include "platform/win32/subscription_policy_win32.h"

#include <windows.h>

#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

std::vector<std::string> RegistrySubscriptionPolicy::PolicyAddresses() const {
  std::vector<std::string> addresses;
  HKEY raw = nullptr;
  // The machine's own view of the key, whichever build reads it: a policy written by the
  // 64-bit reg tool must reach the 32-bit program too.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSubscriptionPolicyKey, 0, KEY_READ | KEY_WOW64_64KEY, &raw) != ERROR_SUCCESS)
    return addresses;
  UniqueHandle<RegistryKeyTraits> key(raw);
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    DWORD type = 0;
    wchar_t value[1024];
    DWORD valueBytes = sizeof value - sizeof(wchar_t);
    const LONG rc = RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, &type,
                                  reinterpret_cast<BYTE*>(value), &valueBytes);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || type != REG_SZ) continue;  // too long for an address, or not text
    value[valueBytes / sizeof(wchar_t)] = L'\0';
    const std::string address = Narrow(value);
    if (!address.empty()) addresses.push_back(address);
  }
  return addresses;
}

}  // namespace vantrel::win32
