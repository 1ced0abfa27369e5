/*
 * Reads the FileDescription text from a file's version resource. The path is mapped for file
 * calls, and the whole resource is loaded into a buffer. The string table is then picked from the
 * first listed translation before the value is looked up. Any failure along the way gives an empty
 * string.
 */
#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/win32/quiet_file_reads.h"
#include "platform/win32/system_ports.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/wow64_paths.h"

namespace vantrel::win32 {

std::string Win32VersionInfo::FileDescription(const std::string& path) const {
  const std::wstring file = FileCallPath(path);
  const QuietFileReads quiet;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  // Zero means the file has no version resource or could not be read.
  if (size == 0) return {};
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return {};

  // The first translation listed names the string table; without a list, US English / 1252.
  wchar_t table[9] = L"040904E4";
  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) &&
      length >= sizeof(Translation)) {
    // Each half becomes four lowercase hex digits, so language 0x0409 with code page 0x04E4 gives
    // "040904e4": eight digits plus the terminator fill the buffer exactly.
    std::swprintf(table, 9, L"%04x%04x", translations[0].language, translations[0].codePage);
  }
  const std::wstring item = std::wstring(L"\\StringFileInfo\\") + table + L"\\FileDescription";
  wchar_t* description = nullptr;
  if (!VerQueryValueW(data.data(), item.c_str(), reinterpret_cast<void**>(&description), &length) || length == 0)
    return {};
  // Here length counts characters, and wcsnlen stops at a terminator inside it so the terminator
  // is not carried into the text.
  return Narrow(std::wstring_view(description, wcsnlen(description, length)));
}

}  // namespace vantrel::win32
