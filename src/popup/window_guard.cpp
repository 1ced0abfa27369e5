#include "popup/window_guard.h"

#include "platform/process_names.h"
#include "platform/protected_processes.h"
#include "platform/protected_windows.h"

namespace vantrel {

namespace {

// Windows come and go; past this many the verdicts are read afresh.
constexpr std::size_t kKnownWindowsLimit = 256;

}  // namespace

bool WindowGuard::IsProtected(WindowHandle window, const std::string& className) const {
  if (window == 0) return false;
  if (IsShellWindowClass(className) || m_ports.windows.IsDesktopWindow(window)) return true;
  const std::uint32_t processId = m_ports.windows.ProcessId(window);
  // A window that is gone has no owner to ask about; there is nothing to act on either.
  if (processId == 0) return false;
  const std::uint32_t ownProcessId = m_ports.self.ProcessId();
  if (ownProcessId != 0 && processId == ownProcessId) return true;
  const auto known = m_known.find(window);
  if (known != m_known.end() && known->second.first == processId) return known->second.second;
  if (m_known.size() >= kKnownWindowsLimit) m_known.clear();
  const bool verdict = OwnerIsProtected(processId, ownProcessId);
  m_known[window] = {processId, verdict};
  return verdict;
}

std::string WindowGuard::ProgramOf(WindowHandle window) const {
  const std::uint32_t processId = window == 0 ? 0 : m_ports.windows.ProcessId(window);
  if (processId == 0) return {};
  const auto known = m_programs.find(window);
  if (known != m_programs.end() && known->second.first == processId) return known->second.second;
  if (m_programs.size() >= kKnownWindowsLimit) m_programs.clear();
  std::string path = m_ports.processes.FullImagePath(processId);
  m_programs[window] = {processId, path};
  return path;
}

bool WindowGuard::OwnerIsProtected(std::uint32_t processId, std::uint32_t ownProcessId) const {
  const Processes& processes = m_ports.processes;
  // Asked in the turn of a window event, which must stay short: one quick call, not a
  // list of the process's modules.
  const std::string path = processes.FullImagePath(processId);
  std::string name(FileNameOfPath(path));
  // The system's own processes hide their paths: their name comes from the process list.
  if (path.empty()) {
    for (const ProcessEntry& entry : processes.Snapshot())
      if (entry.processId == processId) name = entry.exeName;
  }
  return IsProtectedProcess(processId, name, path, processes.WindowsDirectory(), ownProcessId);
}

}  // namespace vantrel
