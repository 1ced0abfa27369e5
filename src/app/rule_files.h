#pragma once
// A rule's file as the commands and editors touch it: its icon, and Explorer on it. A
// rule may come from someone else, so a path on the network or a device is never opened
// just to show something, and opened in Explorer only after the user says yes.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class App;
struct AppPorts;

// The file's icon picture; the plain white square, without asking the shell, for a path
// that may not be opened to show it.
std::vector<std::uint8_t> RuleFileIcon(const AppPorts& ports, const std::string& path);

// Explorer on the file. A path no system call should take is logged and not handed on
// (false); one on the network or a device is handed on only when the user agrees. True
// when the path was usable, whatever the answer and whatever Explorer did.
bool RevealRuleFile(App& app, const std::string& path);

}  // namespace vantrel
