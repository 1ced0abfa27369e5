#pragma once
// File paths as a 32-bit build must hand them to Windows on 64-bit Windows.
#include <string>

namespace vantrel {

// Under WOW64 (a 32-bit process on 64-bit Windows) <Windows>\System32 is redirected to
// SysWOW64, so a 64-bit program there would be read from the wrong file or not found. The
// alias <Windows>\Sysnative reaches the real folder: a path inside System32 (any letter
// case, "\" or "/", with or without a "\\?\" prefix) comes back under Sysnative; every
// other path, and every path when not under WOW64, comes back unchanged.
std::string PathForFileCalls(const std::string& path, const std::string& windowsDirectory, bool underWow64);

}  // namespace vantrel
