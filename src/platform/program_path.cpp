/*
 * Builds a comparison key in one pass over the path, then drops the long-path prefix and maps the
 * first Sysnative folder.
 */
#include "platform/program_path.h"

namespace vantrel {

std::string ProgramKey(std::string_view path) {
  std::string key;
  key.reserve(path.size());
  for (const char c : path) {
    if (c == '/') key += '\\';
    else if (c >= 'A' && c <= 'Z') key += static_cast<char>(c - 'A' + 'a');
    else key += c;
  }
  if (key.rfind("\\\\?\\", 0) == 0) key.erase(0, 4);
  // "c:\windows\sysnative\x.exe": the alias sits right under the Windows folder.
  constexpr std::string_view kAlias = "\\sysnative\\";
  // The earlier-backslash test leaves a leading "\sysnative\" alone;
  // "C:/Windows/Sysnative/cmd.exe" becomes "c:\windows\system32\cmd.exe".
  if (const std::size_t at = key.find(kAlias); at != std::string::npos && key.find('\\') < at)
    key.replace(at, kAlias.size(), "\\system32\\");
  return key;
}

}  // namespace vantrel
