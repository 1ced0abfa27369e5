#pragma once
// The process and window queries every command uses, over the ports: find, test and end
// processes by executable name, read paths, list windows, wait for a process's window.
// Each call answers from a fresh look at the machine and keeps no state.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/process_ports.h"
#include "platform/window_ports.h"

namespace vantrel {

// The id of the first process in snapshot order whose executable name equals `name`;
// 0 when none. A process whose id is `skipId` (when not 0) is passed over.
std::uint32_t FindProcessId(const Processes& processes, const std::string& name, bool caseSensitive,
                            std::uint32_t skipId = 0);
bool ProcessExists(const Processes& processes, const std::string& name, bool caseSensitive);
// Ends the first process of that name; true when it was ended.
bool TerminateProcessByName(Processes& processes, const std::string& name, bool caseSensitive,
                            std::uint32_t skipId = 0);

// Whether the running process must be spared whatever a rule or command asks
// (protected_processes.h); its path is read only when its name is a protected one.
bool MustSpareProcess(const Processes& processes, std::uint32_t processId, const std::string& exeName,
                      std::uint32_t ownProcessId);
// The first process of that name (letter case ignored) in snapshot order that may be
// ended: neither the program's own nor a protected one; 0 when none. `sparedProtected`,
// when given, tells whether a protected process of the name was passed over.
std::uint32_t FindEndableProcessId(const Processes& processes, const std::string& name, std::uint32_t ownProcessId,
                                   bool* sparedProtected = nullptr);
// The same process with its creation time, for the end that must reach that very process;
// a processId of 0 when none.
ProcessEntry FindEndableProcess(const Processes& processes, const std::string& name, std::uint32_t ownProcessId,
                                bool* sparedProtected = nullptr);

// Process 4 (System) gives the system folder; otherwise the first module's path with the
// \SystemRoot and \??\ prefixes rewritten, or "" when it cannot be read.
inline constexpr std::uint32_t kSystemProcessId = 4;
std::string GetProcessImagePath(const Processes& processes, std::uint32_t processId);
// The executable of the window's process, every "\??\" removed; "" when unreadable.
// Pending events are dispatched on the way out, as the window picker expects.
std::string GetWindowImagePath(const Processes& processes, EventLoop& events, WindowHandle window);

std::uint32_t GetWindowProcessId(const WindowInspection& windows, WindowHandle window);
std::uint32_t GetWindowThreadId(const WindowInspection& windows, WindowHandle window);
std::string GetWindowTitle(const WindowInspection& windows, WindowHandle window);
std::string GetWindowClass(const WindowInspection& windows, WindowHandle window);

// Replaces `list` with every top-level window in Z order; gives the count.
std::size_t EnumerateTopWindows(const WindowInspection& windows, std::vector<WindowInfo>& list);

// Replaces both lists with the processes of one snapshot, in its order: executable file
// names and ids at the same positions. Gives the count (0 when no snapshot could be taken).
std::size_t ListProcesses(const Processes& processes, std::vector<std::string>& names,
                          std::vector<std::uint32_t>& ids);
// The executable file name of the process that owns the window when it is a top-level
// window; "" for a control inside a window, for 0 and for a window that is gone.
std::string GetTopWindowProcessName(const WindowInspection& windows, const Processes& processes,
                                    WindowHandle window);

// What waiting for a window needs.
struct WindowWaitPorts {
  const WindowLookup& lookup;
  const WindowInspection& inspection;
  EventLoop& events;
  const Clock& clock;
};

inline constexpr WindowHandle kNoSuchProcess = static_cast<WindowHandle>(-1);
// The first visible top-level window of the process, 0 when none appeared within
// `limitMs`. Events keep being dispatched while it waits, so handlers may run inside.
WindowHandle WaitForProcessWindow(const WindowWaitPorts& ports, std::uint32_t processId, int limitMs);
// A visible window of the first process of that name (letter case ignored, `skipId`
// passed over); kNoSuchProcess when no such process runs, 0 on time-out.
WindowHandle FindProcessWindow(const Processes& processes, const WindowWaitPorts& ports, const std::string& name,
                               int limitMs, std::uint32_t skipId = 0);

void ActivateWindow(WindowActions& actions, WindowHandle window);

}  // namespace vantrel
