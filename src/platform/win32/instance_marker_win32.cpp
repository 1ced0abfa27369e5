#include <windows.h>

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

}  // namespace vantrel::win32
