/*
 * Decides how a rule's file path may be touched. The icon falls back to a white square, without
 * asking the shell, for a path that may not be opened to show it. Reveal rejects and logs a bad
 * path, asks first about a network or device path, then hands the path to the shell.
 */
#include "app/rule_files.h"

#include "app/app.h"
#include "app/safety_texts.h"
#include "platform/bmp_image.h"
#include "platform/name_checks.h"
#include "platform/path_kinds.h"

namespace vantrel {

std::vector<std::uint8_t> RuleFileIcon(const AppPorts& ports, const std::string& path) {
  if (!MayOpenToShow(path, &ports.files)) return WhiteSquareBmp32();
  return ports.icons.FileIconPicture(path);
}

bool RevealRuleFile(App& app, const std::string& path) {
  const AppPorts& ports = app.Ports();
  if (CheckRulePath(path) != TextProblem::kNone) {
    app.AppendLogLine(text::kLogPathIgnored + ShownText(path));
    return false;
  }
  // A network or device path reaches the shell only after a yes; a no still returns true, since
  // the path itself was usable.
  if (ReachesBeyondLocalDisks(path, ports.files)) {
    const char* question = ClassifyPath(path) == PathKind::kDevice ? text::kAskOpenDevicePath : text::kAskOpenNetworkPath;
    if (!ports.dialogs.Ask(question + path + text::kAskOpenEnd)) return true;
  }
  ports.shell.RevealFileInFolder(path);
  return true;
}

}  // namespace vantrel
