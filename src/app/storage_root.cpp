#include "app/storage_root.h"

namespace vantrel {

std::string ChooseStorageRoot(const FileSystem& files) {
  // Only a local disk: a share, a USB stick or a DVD mapped to one of these letters would
  // take the rules with it, and the rules would change under the user when one appears.
  for (const char* drive : {"D:\\", "E:\\", "F:\\", "G:\\"}) {
    if (files.KindOfDrive(drive[0]) == DriveKind::kFixed && files.IsDirectory(drive)) return drive;
  }
  std::string folder = files.LocalAppDataFolder();
  if (folder.empty()) return "G:\\";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace vantrel
