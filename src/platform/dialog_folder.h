#pragma once
// Where the rule files' open and save dialogs start.
#include <string>

namespace vantrel {

// The user's Documents folder the first time (the program's own folder is often one a
// standard user cannot write), then the folder of the file last chosen in either dialog.
class DialogFolder {
 public:
  std::string Initial(const std::string& documents) const { return m_last.empty() ? documents : m_last; }
  // A path the user chose; its folder is where the next dialog opens.
  void Chosen(const std::string& path);

 private:
  std::string m_last;
};

// The folder of a Windows path, without its last separator unless it is a root ("C:\");
// "" when the path names no folder.
std::string FolderOfPath(const std::string& path);

}  // namespace vantrel
