#pragma once
// Paths are UTF-8 text inside the program; std::filesystem would read a plain std::string
// in the ANSI code page on Windows, so every conversion goes through char8_t.
#include <filesystem>
#include <string>

namespace vantrel {

// Paths are written with backslashes as Windows does; on other systems (the native tests)
// they become slashes so the same joined paths name real files.
inline std::filesystem::path Utf8Path(const std::string& text) {
  std::u8string path(text.begin(), text.end());
#ifndef _WIN32
  for (char8_t& c : path) {
    if (c == u8'\\') c = u8'/';
  }
#endif
  return std::filesystem::path(path);
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vantrel
