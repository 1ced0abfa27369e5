/*
 * Serves a rule file's icon and opens Explorer on it, checking the path before any system call
 * sees it. A path MayOpenToShow refuses gets the white square. A path CheckRulePath rejects is
 * logged and dropped. One ReachesBeyondLocalDisks flags is handed on only after the user agrees.
 */
#include "common/rule_files.h"

#include "common/common_texts.h"
#include "platform/bmp_image.h"
#include "platform/name_checks.h"
#include "platform/path_kinds.h"

namespace vantrel {

std::vector<std::uint8_t> RuleFileIcon(const FileSystem& files, const IconPictures& icons, const std::string& path) {
  if (!MayOpenToShow(path, &files)) return WhiteSquareBmp32();
  return icons.FileIconPicture(path);
}

bool RevealRuleFile(const RevealPorts& ports, const std::string& path) {
  if (CheckRulePath(path) != TextProblem::kNone) {
    ports.log.AppendLogLine(text::kLogPathIgnored + ShownText(path));
    return false;
  }
  if (ReachesBeyondLocalDisks(path, ports.files)) {
    const char* question = ClassifyPath(path) == PathKind::kDevice ? text::kAskOpenDevicePath : text::kAskOpenNetworkPath;
    // A "no" still returns true: the path was usable, so RuleListCommands::RevealFile logs it as
    // shown.
    if (!ports.dialogs.Ask(question + path + text::kAskOpenEnd)) return true;
  }
  ports.shell.RevealFileInFolder(path);
  return true;
}

}  // namespace vantrel
