/*
 * Checks that the program's folder, its executable, its hook library when present, and each folder
 * above up to the drive root can be changed only by trusted accounts. Each path's owner and access
 * list are read into an ObjectSecurity and judged by the platform-independent check. The file also
 * gives the program's path and folder, the current user's SID, and whether the process token is
 * elevated.
 */
#include "platform/win32/program_folder_trust.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/folder_trust.h"
#include "platform/win32/cbt_hook/hook_names.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

namespace {

std::string SidText(PSID sid) {
  wchar_t* raw = nullptr;
  // Returns the SID's string form, or empty for a null SID or a failed conversion; the buffer is
  // freed after Narrow copies it.
  if (sid == nullptr || !ConvertSidToStringSidW(sid, &raw)) return {};
  const UniqueLocalMemory owned(raw);
  return Narrow(raw);
}

ObjectSecurity ReadSecurity(const std::wstring& path) {
  ObjectSecurity security;
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &list, nullptr, &raw) != ERROR_SUCCESS)
    return security;
  // owner and list point into this descriptor, so it is freed only on return.
  const UniqueLocalMemory descriptor(raw);
  security.known = true;
  security.owner = SidText(owner);
  // A null access list grants everyone access, which the check sees through hasList being false.
  security.hasList = list != nullptr;
  if (list == nullptr) return security;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* ace = nullptr;
    // A failed read returns an empty, unknown result rather than a partial list.
    if (!GetAce(list, i, &ace)) return {};
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    AccessEntry entry;
    entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      // Both kinds share one layout: header, mask, then the trustee's SID.
      const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
      entry.allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
      entry.mask = allowed->Mask;
      entry.trustee = SidText(const_cast<DWORD*>(&allowed->SidStart));
    } else {
      // Kinds not read here (object and callback entries) count as granting anything to anyone.
      entry.mask = 0xFFFFFFFF;
    }
    security.entries.push_back(std::move(entry));
  }
  return security;
}

bool OnlyTrustedMayChange(const std::wstring& path, PathPart part) {
  return vantrel::OnlyTrustedMayChange(ReadSecurity(path), part);
}

}  // namespace

std::wstring ProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length equal to the buffer size means the path was cut off, so the buffer doubles: 260,
    // then 520, and so on.
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path;
}

std::wstring ProgramFolder() {
  std::wstring path = ProgramFilePath();
  const std::size_t slash = path.find_last_of(L"\\/");
  // The trailing backslash is kept: "C:\App\prog.exe" gives "C:\App\".
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return path;
}

bool ProgramFolderIsProtected() {
  const std::wstring folder = ProgramFolder();
  // A drive path only: a share's access lists are another machine's to change.
  if (folder.size() < 3 || folder[1] != L':' || folder[2] != L'\\') return false;
  std::wstring exe(MAX_PATH, L'\0');
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  if (!OnlyTrustedMayChange(folder, PathPart::kItself) || !OnlyTrustedMayChange(exe, PathPart::kItself)) return false;
  // The hook library is judged only when the file exists.
  const std::wstring library = folder + kHookLibraryFile;
  if (GetFileAttributesW(library.c_str()) != INVALID_FILE_ATTRIBUTES &&
      !OnlyTrustedMayChange(library, PathPart::kItself))
    return false;
  // Every folder above, up to the drive's root: none may be renamed away and replaced.
  for (std::size_t end = folder.find_last_of(L'\\', folder.size() - 2); end != std::wstring::npos && end >= 2;
       end = end == 2 ? std::wstring::npos : folder.find_last_of(L'\\', end - 1)) {
    // For "C:\A\B\", this checks "C:\A\" and then "C:\"; the folder itself was judged above as
    // kItself.
    if (!OnlyTrustedMayChange(folder.substr(0, end + 1), PathPart::kAncestor)) return false;
  }
  return true;
}

std::string CurrentUserSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  const UniqueKernelHandle token(raw);
  DWORD size = 0;
  // The first call only reports the size the TokenUser data needs.
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

bool ProcessIsElevated() {
  HANDLE raw = nullptr;
  // When the token cannot be read, the answer is true.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return true;
  const UniqueKernelHandle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size)) return true;
  return elevation.TokenIsElevated != 0;
}

}  // namespace vantrel::win32
