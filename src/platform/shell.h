#pragma once
// The Windows shell as the commands use it.
#include <string>

namespace vantrel {

class Shell {
 public:
  virtual ~Shell() = default;
  // An Explorer window on the folder that holds the file (or folder), with it selected;
  // nothing when it does not exist. True when Explorer was asked.
  virtual bool RevealFileInFolder(const std::string& path) = 0;
  // Opens a document or web address with the shell's "open" verb (the default browser for
  // a page); failures are not reported.
  virtual void OpenDocument(const std::string& target) = 0;
};

}  // namespace vantrel
