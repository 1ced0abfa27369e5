#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

#include "platform/win32/shell_win32.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

struct IdListDeleter {
  void operator()(ITEMIDLIST* list) const { ILFree(list); }
};

}  // namespace

bool Win32Shell::RevealFileInFolder(const std::string& path) {
  const std::wstring widePath = Widen(path);
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  // A folder is revealed like a file: selected in its parent's window.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // The shell's item lists need COM on this thread; a second initialisation is harmless
  // (S_FALSE) and the GUI thread keeps it for its whole life.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) return false;
  const std::unique_ptr<ITEMIDLIST, IdListDeleter> item(ILCreateFromPathW(widePath.c_str()));
  if (!item) return false;
  return SUCCEEDED(SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0));
}

void Win32Shell::OpenDocument(const std::string& target) {
  ShellExecuteW(nullptr, L"open", Widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace vantrel::win32
