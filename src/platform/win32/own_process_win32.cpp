#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/win32/program_folder_trust.h"
#include "platform/win32/system_library.h"
#include "platform/win32/system_ports.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

std::string Win32OwnProcess::CommandLine() const { return Narrow(GetCommandLineW()); }

std::string Win32OwnProcess::ExecutablePath() const {
  return Narrow(ProgramFilePath());
}

std::uint32_t Win32OwnProcess::ProcessId() const { return GetCurrentProcessId(); }

// IsNTAdmin is exported by advpack.dll without an import library in MinGW.
bool Win32OwnProcess::IsUserAdmin() const {
  using IsNTAdminFunction = BOOL(WINAPI*)(DWORD, DWORD*);
  const UniqueModule advpack = LoadSystemLibrary(L"advpack.dll");
  if (!advpack) return false;
  const auto isNTAdmin =
      reinterpret_cast<IsNTAdminFunction>(reinterpret_cast<void*>(GetProcAddress(advpack.Get(), "IsNTAdmin")));
  return isNTAdmin != nullptr && isNTAdmin(0, nullptr) != FALSE;
}

bool Win32OwnProcess::IsElevated() const { return win32::ProcessIsElevated(); }

bool Win32OwnProcess::ProgramFolderIsProtected() const { return win32::ProgramFolderIsProtected(); }

bool Win32OwnProcess::RelaunchElevated() {
  const std::wstring path = Widen(ExecutablePath());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"runas";
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWDEFAULT;
  return ShellExecuteExW(&info) != FALSE;
}

void Win32OwnProcess::Exit() { PostQuitMessage(0); }

// No statement is ever in progress when a command runs (one thread, every statement runs
// to its end), so the database file is consistent; the system frees every window and handle.
void Win32OwnProcess::ExitNow() { ExitProcess(0); }

}  // namespace vantrel::win32
