#pragma once
// A rule's file as the commands and editors touch it: its icon, and Explorer on it. A
// rule may come from someone else, so a path on the network or a device is never opened
// just to show something, and opened in Explorer only after the user says yes.
#include <cstdint>
#include <string>
#include <vector>

#include "common/logic_ports.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/icon_pictures.h"
#include "platform/shell.h"

namespace vantrel {

// The file's icon picture; the plain white square, without asking the shell, for a path
// that may not be opened to show it.
std::vector<std::uint8_t> RuleFileIcon(const FileSystem& files, const IconPictures& icons, const std::string& path);

struct RevealPorts {
  const FileSystem& files;
  Dialogs& dialogs;
  Shell& shell;
  ActivityLog& log;
};

// Explorer on the file. A path no system call should take is logged and not handed on
// (false); one on the network or a device is handed on only when the user agrees. True
// when the path was usable, whatever the answer and whatever Explorer did.
bool RevealRuleFile(const RevealPorts& ports, const std::string& path);

}  // namespace vantrel
