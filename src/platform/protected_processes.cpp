/*
 * Decides which running processes must be spared: ids 0 and 4 and the program's own, then a fixed
 * list of folded names, and for listed names ending in .exe a folder check that spares only copies
 * inside the Windows folder.
 */
#include "platform/protected_processes.h"

#include <algorithm>
#include <array>

#include "platform/process_names.h"

namespace vantrel {

namespace {

// The shell's own hosts are here too: the Start menu, search, the notification centre and the
// frame of every store app are windows of these processes.
constexpr std::array<std::string_view, 21> kProtected = {
    "explorer.exe",  "csrss.exe", "wininit.exe", "winlogon.exe", "services.exe",       "lsass.exe",
    "smss.exe",      "svchost.exe", "dwm.exe",   "fontdrvhost.exe", "sihost.exe",      "ctfmon.exe",
    "system",        "registry",  "memory compression", "[system process]", "secure system",
    "shellexperiencehost.exe", "startmenuexperiencehost.exe", "searchhost.exe", "applicationframehost.exe"};

constexpr std::uint32_t kIdleProcessId = 0;
constexpr std::uint32_t kSystemProcessId = 4;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::span<const std::string_view> ProtectedProcessNames() { return kProtected; }

bool IsProtectedProcessName(std::string_view exeName) {
  const std::string folded = FoldProcessName(exeName);
  return std::find(kProtected.begin(), kProtected.end(), folded) != kProtected.end();
}

bool IsPathUnderFolder(std::string_view path, std::string_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  if (folder.empty() || path.size() <= folder.size() + 1) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    // Characters are folded one at a time, and a backslash matches a slash.
    const char a = FoldProcessName(path.substr(i, 1))[0], b = FoldProcessName(folder.substr(i, 1))[0];
    if (a != b && !(IsSeparator(a) && IsSeparator(b))) return false;
  }
  return IsSeparator(path[folder.size()]);
}

bool IsProtectedProcess(std::uint32_t processId, std::string_view exeName, std::string_view imagePath,
                        std::string_view windowsDirectory, std::uint32_t ownProcessId) {
  if (processId == kIdleProcessId || processId == kSystemProcessId) return true;
  if (ownProcessId != 0 && processId == ownProcessId) return true;
  if (!IsProtectedProcessName(exeName)) return false;
  // Listed names without .exe are pseudo-processes with no file, so no path is checked for them.
  if (!FoldProcessName(exeName).ends_with(".exe")) return true;
  // An unreadable path or folder counts as the system's copy, so a look-alike is ended only when
  // its path shows it lies elsewhere.
  if (imagePath.empty() || windowsDirectory.empty()) return true;
  return IsPathUnderFolder(imagePath, windowsDirectory);
}

}  // namespace vantrel
