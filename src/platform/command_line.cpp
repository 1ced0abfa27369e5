#include "platform/command_line.h"

namespace vantrel {

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// Index just past the program path.
std::size_t SkipProgramPath(const std::string& line) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string::npos) return line.size();
    std::size_t next = close + 1;
    if (next < line.size() && line[next] == ' ') ++next;
    return next;
  }
  const std::size_t blank = line.find(' ');
  return blank == std::string::npos ? line.size() : blank;
}

}  // namespace

std::vector<std::string> SplitArguments(const std::string& commandLine) {
  std::vector<std::string> arguments;
  std::size_t i = SkipProgramPath(commandLine);
  while (i < commandLine.size()) {
    while (i < commandLine.size() && IsSeparator(commandLine[i])) ++i;
    if (i >= commandLine.size()) break;
    std::string argument;
    bool quoted = false;
    for (; i < commandLine.size(); ++i) {
      const char c = commandLine[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && IsSeparator(c)) {
        break;
      } else {
        argument += c;
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace vantrel
