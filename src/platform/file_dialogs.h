#pragma once
// The standard open and save dialogs, owned by the main window.
#include <string>

namespace vantrel {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The path the user chose to write, "" when the dialog was cancelled. Choosing an
  // existing file has already been confirmed in the dialog.
  virtual std::string ChooseSaveFile(const std::string& suggestedName) = 0;
  // The existing file the user chose to read, "" when cancelled.
  virtual std::string ChooseOpenFile() = 0;
};

}  // namespace vantrel
