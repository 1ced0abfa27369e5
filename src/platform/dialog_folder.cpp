#include "platform/dialog_folder.h"

namespace vantrel {

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  // "C:\file" and "\\server\share\file" keep the separator that makes them a folder.
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

void DialogFolder::Chosen(const std::string& path) {
  std::string folder = FolderOfPath(path);
  if (!folder.empty()) m_last = std::move(folder);
}

}  // namespace vantrel
