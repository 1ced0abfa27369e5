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

// The last part of the path: after the last separator, or after the drive of "C:x".
std::string_view LastPart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) return path.substr(separator + 1);
  return StartsWithDrive(path) ? path.substr(2) : path;
}

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (and COM or LPT with a superscript 1, 2 or 3), in
// any letter case. Windows takes the name before the first dot or colon, with trailing
// blanks dropped, so "COM1.txt", "nul .log", "con:" and "aux. ." all open the device.
bool IsReservedDeviceName(std::string_view part) {
  std::string_view name = part.substr(0, part.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string folded = FoldProcessName(name);
  if (folded == "con" || folded == "prn" || folded == "aux" || folded == "nul") return true;
  if (folded.size() < 4 || (folded.compare(0, 3, "com") != 0 && folded.compare(0, 3, "lpt") != 0)) return false;
  const std::string_view number = std::string_view(folded).substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00B9" || number == "\u00B2" ||
         number == "\u00B3";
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
  // "C:\x\COM1" names the serial port, not a file: opening it to read an icon would open
  // the port (or the printer, or block on the console).
  if (IsReservedDeviceName(LastPart(path))) return PathKind::kDevice;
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
  if (files == nullptr) return true;
  if (ReachesBeyondLocalDisks(path, *files)) return false;
  // A local disk only: reading a USB stick, a card or a disc drive may spin it up, or make
  // Windows ask for a disc that is not there.
  const char drive = DriveLetterOf(path);
  return drive == 0 || files->KindOfDrive(drive) == DriveKind::kFixed;
}

}  // namespace vantrel
