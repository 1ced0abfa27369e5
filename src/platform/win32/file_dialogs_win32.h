#pragma once
// The standard open and save dialogs, and files dropped on a window.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/dialog_folder.h"
#include "platform/file_dialogs.h"

namespace vantrel::win32 {

class Win32FileDialogs final : public FileDialogs {
 public:
  // The owner exists only after the main window was created.
  void SetOwner(HWND owner) { m_owner = owner; }
  std::string ChooseSaveFile(const std::string& suggestedName) override;
  std::string ChooseOpenFile() override;

 private:
  std::string Run(const std::string& suggestedName, bool save);

  HWND m_owner = nullptr;
  DialogFolder m_folder;
};

// Lets the window take files dropped from Explorer, also when it runs elevated and
// Explorer does not.
void AcceptDroppedFiles(HWND window);
// The dropped files' paths in UTF-8, in the order given; the drop's memory is released.
std::vector<std::string> TakeDroppedFiles(HDROP drop);

}  // namespace vantrel::win32
