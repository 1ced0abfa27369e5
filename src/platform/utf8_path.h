#pragma once
// Paths are UTF-8 text inside the program; std::filesystem would read a plain std::string
// in the ANSI code page on Windows, so every conversion goes through char8_t.
#include <filesystem>
#include <string>

namespace vantrel {

inline std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vantrel
