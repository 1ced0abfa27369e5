#include <windows.h>

#include "platform/win32/main_window_names.h"
#include "platform/win32/system_ports.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

InstanceClaim Win32InstanceMarker::Claim(const std::string& name) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, Widen(name).c_str());
  const DWORD error = GetLastError();
  if (event == nullptr) return error == ERROR_ACCESS_DENIED ? InstanceClaim::kAnotherRuns : InstanceClaim::kFailed;
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(event);
    return InstanceClaim::kAnotherRuns;
  }
  m_event.Reset(event);
  return InstanceClaim::kClaimed;
}

bool Win32InstanceMarker::AskRunningInstanceToShow() {
  const UINT request = RegisterWindowMessageW(kShowRequestMessage);
  if (request == 0) return false;
  // This copy's own main window exists already (start-up runs inside its creation).
  for (HWND window = FindWindowExW(nullptr, nullptr, kMainWindowClass, nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, kMainWindowClass, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == 0 || owner == GetCurrentProcessId()) continue;
    // This start came from the user, so it may hand the foreground on to the running copy.
    AllowSetForegroundWindow(owner);
    if (PostMessageW(window, request, 0, 0)) return true;
  }
  return false;
}

}  // namespace vantrel::win32
