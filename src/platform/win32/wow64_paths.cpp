/*
 * Detects WOW64 once per process and caches the Windows folder. File paths are then remapped
 * through PathForFileCalls only for a 32-bit process on 64-bit Windows. NativeFileSystemView turns
 * redirection off for its lifetime and restores the previous state afterwards.
 */
#include <windows.h>

#include "platform/system_paths.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/wow64_paths.h"

namespace vantrel::win32 {

bool UnderWow64() {
  static const bool under = [] {
    BOOL wow64 = FALSE;
    // If IsWow64Process fails, the process counts as not under WOW64.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
  }();
  return under;
}

namespace {

const std::string& WindowsDirectory() {
  static const std::string folder = [] {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(path, MAX_PATH);
    // A return of MAX_PATH or more is the size the call needed, so an empty string is used
    // instead.
    return length > 0 && length < MAX_PATH ? Narrow(std::wstring_view(path, length)) : std::string();
  }();
  return folder;
}

}  // namespace

std::wstring FileCallPath(const std::string& path) {
  if (!UnderWow64()) return Widen(path);
  return Widen(PathForFileCalls(path, WindowsDirectory(), true));
}

NativeFileSystemView::NativeFileSystemView() {
  // m_disabled records success, so the destructor reverts only a change that was actually made.
  if (UnderWow64()) m_disabled = Wow64DisableWow64FsRedirection(&m_previous) != FALSE;
}

NativeFileSystemView::~NativeFileSystemView() {
  if (m_disabled) Wow64RevertWow64FsRedirection(m_previous);
}

}  // namespace vantrel::win32
