/*
 * Loads a DLL only from the system folder. It first asks the loader with the System32 search flag.
 * Only when that flag is refused as an invalid parameter does it build the full path from
 * GetSystemDirectoryW.
 */
#include "platform/win32/system_library.h"

#include <string>

namespace vantrel::win32 {

UniqueModule LoadSystemLibrary(const wchar_t* fileName) {
  if (HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return UniqueModule(module);
  // Any other failure, such as a missing file, ends here with an empty handle and no second try.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return UniqueModule();
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // Zero means the call failed, and a length of MAX_PATH or more means the folder did not fit.
  if (length == 0 || length >= MAX_PATH) return UniqueModule();
  std::wstring path(folder, length);
  if (path.back() != L'\\') path += L'\\';
  path += fileName;
  return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace vantrel::win32
