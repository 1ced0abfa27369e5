#pragma once
// UTF-8 inside the program, UTF-16 at every W call.
#include <string>
#include <string_view>

namespace vantrel::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Whether a wide ASCII literal spells the same as a narrow one: lets a Win32 name be
// checked at compile time against the platform-free constant the logic reads.
constexpr bool SameAscii(std::wstring_view wide, std::string_view narrow) {
  if (wide.size() != narrow.size()) return false;
  for (std::size_t i = 0; i < wide.size(); ++i)
    if (wide[i] != static_cast<wchar_t>(narrow[i])) return false;
  return true;
}

}  // namespace vantrel::win32
