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
  // a page). False when the shell could not (no program for the file type, no file).
  virtual bool OpenDocument(const std::string& target) = 0;
  // Writes the tutorial pages and pictures built into the program into a folder under the
  // user's temporary folder: that folder with its trailing backslash, "" when they could
  // not all be written.
  virtual std::string UnpackBuiltInTutorials() = 0;
};

}  // namespace vantrel
