#pragma once
// UTF-8 inside the program, UTF-16 at every W call.
#include <string>
#include <string_view>

namespace vantrel::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace vantrel::win32
