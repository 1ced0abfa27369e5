#include <windows.h>

#include "platform/win32/system_ports.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

bool Win32InstanceMarker::Exists(const std::string& name) const {
  const UniqueKernelHandle other(OpenEventW(EVENT_ALL_ACCESS, FALSE, Widen(name).c_str()));
  return static_cast<bool>(other);
}

bool Win32InstanceMarker::Create(const std::string& name) {
  m_event.Reset(CreateEventW(nullptr, FALSE, FALSE, Widen(name).c_str()));
  return static_cast<bool>(m_event);
}

}  // namespace vantrel::win32
