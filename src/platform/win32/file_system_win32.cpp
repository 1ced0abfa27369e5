#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include "platform/win32/program_folder_trust.h"
#include "platform/win32/system_ports.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/wow64_paths.h"

namespace vantrel::win32 {

bool Win32FileSystem::IsDirectory(const std::string& path) const {
  const DWORD attributes = GetFileAttributesW(FileCallPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32FileSystem::FileExists(const std::string& path) const {
  return GetFileAttributesW(FileCallPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The user's own SID rather than the owner's: a folder an elevated start creates is owned by
// the Administrators group, and the same user's plain start must still reach it.
bool Win32FileSystem::MakePrivateDirectory(const std::string& path) {
  const std::wstring user = Widen(CurrentUserSid());
  if (user.empty()) return false;
  const std::wstring sddl =
      L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";  // protected: nothing inherited
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr)) return false;
  const UniqueLocalMemory descriptor(raw);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, raw, FALSE};
  return CreateDirectoryW(Widen(path).c_str(), &attributes) != FALSE;
}

std::string Win32FileSystem::LocalAppDataFolder() const {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return {};
  return Narrow(folder);
}

bool Win32FileSystem::IsNetworkDrive(char driveLetter) const {
  // The type of a drive letter comes from the local mapping table; it sends nothing over
  // the network, even for a share that is down.
  const wchar_t root[] = {static_cast<wchar_t>(driveLetter), L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

DriveKind Win32FileSystem::KindOfDrive(char driveLetter) const {
  const wchar_t root[] = {static_cast<wchar_t>(driveLetter), L':', L'\\', 0};
  switch (GetDriveTypeW(root)) {
    case DRIVE_NO_ROOT_DIR: return DriveKind::kNone;
    case DRIVE_FIXED: return DriveKind::kFixed;
    case DRIVE_REMOVABLE: return DriveKind::kRemovable;
    case DRIVE_REMOTE: return DriveKind::kNetwork;
    case DRIVE_CDROM: return DriveKind::kOptical;
    case DRIVE_RAMDISK: return DriveKind::kRamDisk;
    default: return DriveKind::kUnknown;
  }
}

}  // namespace vantrel::win32
