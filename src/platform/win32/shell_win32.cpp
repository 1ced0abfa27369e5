#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string_view>

#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wow64_paths.h"

namespace vantrel::win32 {

namespace {

struct IdListDeleter {
  void operator()(ITEMIDLIST* list) const { ILFree(list); }
};

}  // namespace

bool Win32Shell::RevealFileInFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(FileCallPath(path).c_str());
  // A folder is revealed like a file: selected in its parent's window.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // The shell's item lists need COM on this thread; a second initialisation is harmless
  // (S_FALSE) and the GUI thread keeps it for its whole life.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) return false;
  // The item list names the file as 64-bit Explorer sees it: System32 stays System32.
  std::unique_ptr<ITEMIDLIST, IdListDeleter> item;
  {
    const NativeFileSystemView nativeView;
    item.reset(ILCreateFromPathW(Widen(path).c_str()));
  }
  if (!item) return false;
  return SUCCEEDED(SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0));
}

bool Win32Shell::OpenDocument(const std::string& target) {
  // ShellExecuteW gives a value above 32 on success, an error code up to 32 otherwise.
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", Widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

namespace {

std::string_view ResourceBytes(int id) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const char*>(data), SizeofResource(module, found)};
}

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  UniqueHandle<FileHandleTraits> file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace

std::string Win32Shell::UnpackBuiltInTutorials() {
  const std::string_view index = ResourceBytes(IDR_TUTORIAL_INDEX);
  if (index.empty()) return {};
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder = std::wstring(temp, length) + L"Vantrel";
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\tutorials\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  // Written afresh every time, so the pages always match this program's version.
  int id = IDR_TUTORIAL_FIRST;
  std::size_t start = 0;
  while (start < index.size()) {
    std::size_t end = index.find('\n', start);
    if (end == std::string_view::npos) end = index.size();
    std::wstring relative = Widen(std::string(index.substr(start, end - start)));
    start = end + 1;
    if (relative.empty()) continue;
    for (std::size_t slash = relative.find(L'/'); slash != std::wstring::npos; slash = relative.find(L'/', slash)) {
      relative[slash] = L'\\';
      CreateDirectoryW((folder + relative.substr(0, slash)).c_str(), nullptr);
    }
    const std::string_view bytes = ResourceBytes(id++);
    if (bytes.empty() || !WriteWholeFile(folder + relative, bytes)) return {};
  }
  return Narrow(folder);
}

}  // namespace vantrel::win32
