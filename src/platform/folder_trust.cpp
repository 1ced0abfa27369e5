#include "platform/folder_trust.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vantrel {

namespace {

constexpr std::array<std::string_view, 3> kTrusted = {
    "S-1-5-18",      // SYSTEM
    "S-1-5-32-544",  // Administrators
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
};

// Access rights as the system defines them for files and folders.
constexpr std::uint32_t kWriteData = 0x2;        // FILE_WRITE_DATA, FILE_ADD_FILE
constexpr std::uint32_t kAppendData = 0x4;       // FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY
constexpr std::uint32_t kDeleteChild = 0x40;     // FILE_DELETE_CHILD
constexpr std::uint32_t kDelete = 0x10000;       // DELETE
constexpr std::uint32_t kWriteDac = 0x40000;     // WRITE_DAC
constexpr std::uint32_t kWriteOwner = 0x80000;   // WRITE_OWNER
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;

constexpr std::uint32_t kChangesAncestor = kDeleteChild | kDelete | kWriteDac | kWriteOwner | kGenericAll;
constexpr std::uint32_t kChangesItself = kChangesAncestor | kWriteData | kAppendData | kGenericWrite;

}  // namespace

bool IsTrustedTrustee(const std::string& sid) {
  return std::find(kTrusted.begin(), kTrusted.end(), sid) != kTrusted.end();
}

bool OnlyTrustedMayChange(const ObjectSecurity& security, PathPart part) {
  // An owner may always rewrite the access list, whatever it says.
  if (!security.known || !security.hasList || !IsTrustedTrustee(security.owner)) return false;
  const std::uint32_t changes = part == PathPart::kItself ? kChangesItself : kChangesAncestor;
  return std::none_of(security.entries.begin(), security.entries.end(), [&](const AccessEntry& entry) {
    return entry.allows && !entry.inheritOnly && (entry.mask & changes) != 0 && !IsTrustedTrustee(entry.trustee);
  });
}

}  // namespace vantrel
