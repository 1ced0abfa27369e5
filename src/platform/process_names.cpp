/*
 * Pure text helpers for process names and module paths: names compare after folding ASCII
 * capitals, and the two rewrites turn raw module paths into the paths shown to the user; nothing
 * here calls the system.
 */
#include "platform/process_names.h"

namespace vantrel {

std::string FoldProcessName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

bool ProcessNamesEqual(std::string_view a, std::string_view b, bool caseSensitive) {
  // Folding keeps the length, so texts of unequal size can never match and no folded copies are
  // made for them.
  if (a.size() != b.size()) return false;
  return caseSensitive ? a == b : FoldProcessName(a) == FoldProcessName(b);
}

std::string RewriteProcessImagePath(const std::string& rawPath, const std::string& windowsDirectory) {
  constexpr std::string_view kSystemRoot = "\\SystemRoot";
  constexpr std::string_view kDevicePrefix = "\\??\\";
  const std::string_view path(rawPath);
  // Only the prefix is replaced, matched with its case as written: "\SystemRoot\x.exe" with
  // "C:\Windows" gives "C:\Windows\x.exe".
  if (path.starts_with(kSystemRoot)) return windowsDirectory + rawPath.substr(kSystemRoot.size());
  if (path.starts_with(kDevicePrefix)) return rawPath.substr(kDevicePrefix.size());
  return rawPath;
}

std::string RewriteWindowImagePath(const std::string& rawPath) {
  constexpr std::string_view kDevicePrefix = "\\??\\";
  std::string result;
  result.reserve(rawPath.size());
  std::size_t from = 0;
  for (std::size_t at = rawPath.find(kDevicePrefix); at != std::string::npos;
       at = rawPath.find(kDevicePrefix, from)) {
    result.append(rawPath, from, at - from);
    from = at + kDevicePrefix.size();
  }
  result.append(rawPath, from, std::string::npos);
  return result;
}

std::string_view FileNameOfPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace vantrel
