#include "platform/path_kinds.h"

#include "platform/name_checks.h"
#include "platform/process_names.h"

namespace vantrel {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view WithoutLeadingBlanks(std::string_view path) {
  while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
  return path;
}

bool StartsWithDrive(std::string_view path) { return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':'; }

// "UNC" followed by a separator or the end, letter case ignored.
bool StartsWithUnc(std::string_view rest) {
  return rest.size() >= 3 && FoldProcessName(rest.substr(0, 3)) == "unc" && (rest.size() == 3 || IsSeparator(rest[3]));
}

// The part after a "\\?\", "\\.\" or "\??\" prefix, and which prefix it was ('?' or '.');
// 0 when the path has none. Windows reads "/" as "\" in all of them.
char NamespacePrefix(std::string_view path, std::string_view& rest) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[3])) {
    if (IsSeparator(path[1]) && (path[2] == '?' || path[2] == '.')) {
      rest = path.substr(4);
      return path[2];
    }
    if (path[1] == '?' && path[2] == '?') {
      rest = path.substr(4);
      return '?';
    }
  }
  return 0;
}

}  // namespace

PathKind ClassifyPath(std::string_view path) {
  path = WithoutLeadingBlanks(path);
  if (FoldProcessName(path.substr(0, 5)) == "file:" || path.find("://") != std::string_view::npos)
    return PathKind::kNetwork;
  std::string_view rest;
  if (const char prefix = NamespacePrefix(path, rest); prefix != 0) {
    if (StartsWithUnc(rest)) return PathKind::kNetwork;
    // "\\?\C:\x" is an ordinary file; "\\.\C:" is the raw volume itself.
    if (prefix == '?' && StartsWithDrive(rest)) return PathKind::kLocal;
    return PathKind::kDevice;
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return PathKind::kNetwork;
  return PathKind::kLocal;
}

char DriveLetterOf(std::string_view path) {
  path = WithoutLeadingBlanks(path);
  std::string_view rest;
  if (NamespacePrefix(path, rest) != 0) path = rest;
  if (!StartsWithDrive(path)) return 0;
  const char letter = path[0];
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

bool ReachesBeyondLocalDisks(std::string_view path, const FileSystem& files) {
  if (ClassifyPath(path) != PathKind::kLocal) return true;
  const char drive = DriveLetterOf(path);
  return drive != 0 && files.IsNetworkDrive(drive);
}

bool MayOpenToShow(std::string_view path, const FileSystem* files) {
  if (CheckRulePath(path) != TextProblem::kNone || ClassifyPath(path) != PathKind::kLocal) return false;
  return files == nullptr || !ReachesBeyondLocalDisks(path, *files);
}

}  // namespace vantrel
