#include "platform/system_paths.h"

#include <string_view>

namespace vantrel {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// ASCII letters only: Windows folder names compare without case, and UTF-8 bytes of other
// scripts must match exactly.
bool SameFolderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (IsSeparator(x) && IsSeparator(y)) continue;
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string PathForFileCalls(const std::string& path, const std::string& windowsDirectory, bool underWow64) {
  if (!underWow64) return path;
  std::string_view windows(windowsDirectory);
  while (!windows.empty() && IsSeparator(windows.back())) windows.remove_suffix(1);
  if (windows.empty()) return path;

  std::string_view rest(path);
  std::size_t prefix = 0;
  if (rest.starts_with("\\\\?\\")) prefix = 4;
  rest.remove_prefix(prefix);
  if (rest.size() < windows.size() || !SameFolderName(rest.substr(0, windows.size()), windows)) return path;
  rest.remove_prefix(windows.size());
  constexpr std::string_view kSystem32 = "System32";
  if (rest.size() < 1 + kSystem32.size() || !IsSeparator(rest[0]) ||
      !SameFolderName(rest.substr(1, kSystem32.size()), kSystem32))
    return path;
  const std::size_t after = prefix + windows.size() + 1 + kSystem32.size();
  if (after < path.size() && !IsSeparator(path[after])) return path;  // "System32x" is another folder
  return path.substr(0, prefix + windows.size() + 1) + "Sysnative" + path.substr(after);
}

}  // namespace vantrel
