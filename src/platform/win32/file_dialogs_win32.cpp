#include "platform/win32/file_dialogs_win32.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/platform_texts.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

// Room for the longest path the W functions take.
constexpr DWORD kPathCapacity = 32768;

// Pairs of a name and a pattern, each ended by a NUL, the list by a second one.
std::wstring Filter() {
  std::wstring filter = Widen(text::kRuleFilesFilter);
  filter += std::wstring(L"\0*.json\0", 8) + Widen(text::kAllFilesFilter);
  filter += std::wstring(L"\0*.*\0\0", 6);
  return filter;
}

std::string DocumentsFolder() {
  PWSTR folder = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) path = Narrow(folder);
  CoTaskMemFree(folder);
  return path;
}

std::string RunDialog(HWND owner, const std::wstring& initialName, const std::wstring& initialFolder, bool save) {
  std::wstring buffer(kPathCapacity, L'\0');
  initialName.copy(buffer.data(), std::min<std::size_t>(initialName.size(), kPathCapacity - 1));
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  const std::wstring filter = Filter();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = kPathCapacity;
  dialog.lpstrDefExt = L"json";
  dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  // NOCHANGEDIR: the dialog would otherwise leave the process in the chosen folder.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const std::wstring title = Widen(save ? text::kExportDialogTitle : text::kImportDialogTitle);
  dialog.lpstrTitle = title.c_str();
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return {};
  return Narrow(buffer.c_str());
}

}  // namespace

std::string Win32FileDialogs::Run(const std::string& suggestedName, bool save) {
  const std::string path =
      RunDialog(m_owner, Widen(suggestedName), Widen(m_folder.Initial(DocumentsFolder())), save);
  m_folder.Chosen(path);
  return path;
}

std::string Win32FileDialogs::ChooseSaveFile(const std::string& suggestedName) { return Run(suggestedName, true); }

std::string Win32FileDialogs::ChooseOpenFile() { return Run("", false); }

void AcceptDroppedFiles(HWND window) {
  DragAcceptFiles(window, TRUE);
  // A drop from a program of lower integrity is filtered out unless these pass; 0x0049 is
  // WM_COPYGLOBALDATA, which carries the drop's data across.
  ChangeWindowMessageFilterEx(window, WM_DROPFILES, MSGFLT_ALLOW, nullptr);
  ChangeWindowMessageFilterEx(window, 0x0049, MSGFLT_ALLOW, nullptr);
}

std::vector<std::string> TakeDroppedFiles(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::wstring path(length + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(copied);
    paths.push_back(Narrow(path));
  }
  DragFinish(drop);
  return paths;
}

}  // namespace vantrel::win32
