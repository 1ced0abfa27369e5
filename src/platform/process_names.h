#pragma once
// The platform-free rules behind the process and window queries: how process names are
// compared and how raw module paths become the paths the user sees.
#include <string>
#include <string_view>

namespace vantrel {

// Lowers ASCII A-Z only. Texts are UTF-8, so every byte of a multi-byte character is 0x80
// or above and is never touched.
std::string FoldProcessName(std::string_view name);

// Whole names; letter case (ASCII) ignored unless caseSensitive.
bool ProcessNamesEqual(std::string_view a, std::string_view b, bool caseSensitive);

// A process's first-module path as the user should see it: "\SystemRoot" becomes the
// Windows folder, a leading "\??\" is dropped, anything else stays as it is.
std::string RewriteProcessImagePath(const std::string& rawPath, const std::string& windowsDirectory);

// A window's executable path: every "\??\" anywhere in it is removed.
std::string RewriteWindowImagePath(const std::string& rawPath);

// The file name after the last backslash or slash.
std::string_view FileNameOfPath(std::string_view path);

}  // namespace vantrel
