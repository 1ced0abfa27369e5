#pragma once
// The one check every pass, the editor's test and force-close make before acting on a
// window: no rule may touch the desktop, the shell, the system's processes or the program
// itself, whatever it says and wherever it came from.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/own_process.h"
#include "platform/process_ports.h"
#include "platform/window_ports.h"
#include "popup/popup_match.h"

namespace vantrel {

struct WindowGuardPorts {
  const WindowInspection& windows;
  const Processes& processes;
  const OwnProcess& self;
};

class WindowGuard final : public WindowPrograms {
 public:
  explicit WindowGuard(WindowGuardPorts ports) : m_ports(ports) {}

  // Whether the window may never be closed, hidden or forced: the shell's and the
  // desktop's windows, every window of the program's own process, and the windows of the
  // protected processes.
  bool IsProtected(WindowHandle window, const std::string& className) const;
  // The full path of the window's program, read once while the same process owns it.
  std::string ProgramOf(WindowHandle window) const override;

 private:
  bool OwnerIsProtected(std::uint32_t processId, std::uint32_t ownProcessId) const;

  WindowGuardPorts m_ports;
  // A process's verdict by its id and window: reading a path opens the process, and a
  // rule that keeps finding the same window asks at every pass.
  mutable std::unordered_map<WindowHandle, std::pair<std::uint32_t, bool>> m_known;
  mutable std::unordered_map<WindowHandle, std::pair<std::uint32_t, std::string>> m_programs;
};

}  // namespace vantrel
