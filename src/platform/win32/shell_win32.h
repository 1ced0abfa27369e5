/*
 * Windows version of the Shell port: reveals files, opens documents, unpacks the built-in
 * tutorials.
 */
#pragma once
#include "platform/shell.h"

namespace vantrel::win32 {

class Win32Shell final : public Shell {
 public:
  bool RevealFileInFolder(const std::string& path) override;
  bool OpenDocument(const std::string& target) override;
  std::string UnpackBuiltInTutorials() override;
};

}  // namespace vantrel::win32
