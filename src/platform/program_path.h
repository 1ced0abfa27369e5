#pragma once
// The program a window belongs to, compared as the file system compares paths: a rule
// captured by one build (the 32-bit one sees System32 as Sysnative) must find the same
// program read by another, and the path's letter case never decides.
#include <string>
#include <string_view>

namespace vantrel {

// The path as one key: ASCII letters lowered, "/" read as "\", a "\\?\" prefix dropped,
// and <Windows>\Sysnative read as <Windows>\System32 (the folder it stands for). Empty for
// an empty path, which names no program.
std::string ProgramKey(std::string_view path);

}  // namespace vantrel
