#include "app/storage_root.h"

namespace vantrel {

std::string ChooseStorageRoot(const FileSystem& files) {
  for (const char* drive : {"D:\\", "E:\\", "F:\\", "G:\\"}) {
    if (files.IsDirectory(drive)) return drive;
  }
  std::string folder = files.LocalAppDataFolder();
  if (folder.empty()) return "G:\\";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace vantrel
