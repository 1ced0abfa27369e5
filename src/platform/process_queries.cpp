/*
 * Builds the process and window commands from the ports alone: each call takes a fresh snapshot or
 * walks the windows again, compares executable names folded or exact, and gives back ids, paths or
 * handles. The end and spare checks go through protected_processes.h, reading a process's path
 * only when its name is a protected one. Waiting for a window polls the top-level list and
 * dispatches events between walks, timed by the injected clock.
 */
#include "platform/process_queries.h"

#include <algorithm>

#include "platform/process_names.h"
#include "platform/protected_processes.h"

namespace vantrel {

namespace {

// Between two walks of the window list that found nothing: long enough not to keep a
// processor busy, short enough that a window that appears is taken at once.
constexpr int kWindowPollMs = 20;

}  // namespace

std::uint32_t FindProcessId(const Processes& processes, const std::string& name, bool caseSensitive,
                            std::uint32_t skipId) {
  // The wanted name is folded once; each entry's name is folded only when the search ignores case.
  const std::string wanted = caseSensitive ? name : FoldProcessName(name);
  for (const ProcessEntry& entry : processes.Snapshot()) {
    if (skipId != 0 && entry.processId == skipId) continue;
    if ((caseSensitive ? entry.exeName : FoldProcessName(entry.exeName)) == wanted) return entry.processId;
  }
  return 0;
}

bool ProcessExists(const Processes& processes, const std::string& name, bool caseSensitive) {
  return FindProcessId(processes, name, caseSensitive) != 0;
}

bool TerminateProcessByName(Processes& processes, const std::string& name, bool caseSensitive,
                            std::uint32_t skipId) {
  const std::string wanted = caseSensitive ? name : FoldProcessName(name);
  for (const ProcessEntry& entry : processes.Snapshot()) {
    if (skipId != 0 && entry.processId == skipId) continue;
    // The creation time from the same snapshot goes with the id, so Terminate refuses a process
    // that has taken the id since; Terminate checks the caller's spelling of the name, letter case
    // ignored.
    if ((caseSensitive ? entry.exeName : FoldProcessName(entry.exeName)) == wanted)
      return processes.Terminate(entry.processId, name, entry.creationTime);
  }
  return false;
}

bool MustSpareProcess(const Processes& processes, std::uint32_t processId, const std::string& exeName,
                      std::uint32_t ownProcessId) {
  // Reading the image path means walking modules, so it and the Windows folder are fetched only
  // for a protected name; other names pass empty texts, which IsProtectedProcess never reads for
  // them.
  const bool namedProtected = IsProtectedProcessName(exeName);
  return IsProtectedProcess(processId, exeName, namedProtected ? GetProcessImagePath(processes, processId) : "",
                            namedProtected ? processes.WindowsDirectory() : "", ownProcessId);
}

ProcessEntry FindEndableProcess(const Processes& processes, const std::string& name, std::uint32_t ownProcessId,
                                bool* sparedProtected) {
  if (sparedProtected) *sparedProtected = false;
  const std::string wanted = FoldProcessName(name);
  for (const ProcessEntry& entry : processes.Snapshot()) {
    // Both names are folded here, so letter case never matters; the program's own id is passed
    // over before any path is read.
    if (FoldProcessName(entry.exeName) != wanted || (ownProcessId != 0 && entry.processId == ownProcessId)) continue;
    if (!MustSpareProcess(processes, entry.processId, entry.exeName, ownProcessId)) return entry;
    // A protected match is only noted and the search goes on, so a later look-alike of the same
    // name can still be returned.
    if (sparedProtected) *sparedProtected = true;
  }
  return {};
}

std::uint32_t FindEndableProcessId(const Processes& processes, const std::string& name, std::uint32_t ownProcessId,
                                   bool* sparedProtected) {
  return FindEndableProcess(processes, name, ownProcessId, sparedProtected).processId;
}

std::string GetProcessImagePath(const Processes& processes, std::uint32_t processId) {
  if (processId == kSystemProcessId) return processes.SystemDirectory();
  const std::string raw = processes.RawImagePath(processId);
  if (raw.empty()) return {};
  return RewriteProcessImagePath(raw, processes.WindowsDirectory());
}

std::string GetWindowImagePath(const Processes& processes, EventLoop& events, WindowHandle window) {
  std::string path = RewriteWindowImagePath(processes.RawWindowImagePath(window));
  // Handlers run only after the read, so the path returned is the one read before them.
  events.DispatchPending();
  return path;
}

std::uint32_t GetWindowProcessId(const WindowInspection& windows, WindowHandle window) {
  return windows.ProcessId(window);
}

std::uint32_t GetWindowThreadId(const WindowInspection& windows, WindowHandle window) {
  return windows.ThreadId(window);
}

std::string GetWindowTitle(const WindowInspection& windows, WindowHandle window) { return windows.Title(window); }

std::string GetWindowClass(const WindowInspection& windows, WindowHandle window) {
  return windows.ClassName(window);
}

std::size_t EnumerateTopWindows(const WindowInspection& windows, std::vector<WindowInfo>& list) {
  list = windows.TopWindows();
  return list.size();
}

std::size_t ListProcesses(const Processes& processes, std::vector<std::string>& names,
                          std::vector<std::uint32_t>& ids) {
  names.clear();
  ids.clear();
  for (const ProcessEntry& entry : processes.Snapshot()) {
    names.push_back(entry.exeName);
    ids.push_back(entry.processId);
  }
  return names.size();
}

std::string GetTopWindowProcessName(const WindowInspection& windows, const Processes& processes,
                                    WindowHandle window) {
  std::vector<WindowInfo> topWindows;
  EnumerateTopWindows(windows, topWindows);
  std::vector<std::string> names;
  std::vector<std::uint32_t> ids;
  ListProcesses(processes, names, ids);
  // Only the top-level list is searched: a control's handle never appears in it.
  for (const WindowInfo& entry : topWindows) {
    if (window == 0 || entry.window != window) continue;
    // A window gone since the enumeration has no owner; id 0 is the idle process.
    const std::uint32_t owner = windows.ProcessId(window);
    if (owner == 0) return {};
    // The owner is looked up in the snapshot taken before the walk; a process started after it
    // gives "".
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == owner) return names[i];
  }
  return {};
}

WindowHandle WaitForProcessWindow(const WindowWaitPorts& ports, std::uint32_t processId, int limitMs) {
  const std::uint64_t start = ports.clock.TickCount();
  const auto elapsed = [&] { return ports.clock.TickCount() - start; };
  // A limit of 0 or less keeps the loop from running, so no window is looked for at all.
  const std::uint64_t limit = limitMs > 0 ? static_cast<std::uint64_t>(limitMs) : 0;
  while (elapsed() < limit) {
    // FindTopWindow with no title or class, starting from 0 and then from the previous handle,
    // steps through every top-level window.
    for (WindowHandle current = ports.lookup.FindTopWindow(std::nullopt, std::nullopt, 0); current != 0;
         current = ports.lookup.FindTopWindow(std::nullopt, std::nullopt, current)) {
      if (ports.lookup.Exists(current) && ports.lookup.IsVisible(current) &&
          ports.inspection.ProcessId(current) == processId)
        return current;
    }
    // What is left is clamped at 0, so a limit passed during the walk ends the wait without
    // sleeping; each wait is at most 20 ms, e.g. 45 ms left gives 20.
    const std::uint64_t left = limit - std::min(limit, elapsed());
    if (left == 0) break;
    ports.events.WaitDispatching(static_cast<int>(std::min<std::uint64_t>(left, kWindowPollMs)));
  }
  return 0;
}

WindowHandle FindProcessWindow(const Processes& processes, const WindowWaitPorts& ports, const std::string& name,
                               int limitMs, std::uint32_t skipId) {
  const std::uint32_t id = FindProcessId(processes, name, false, skipId);
  // kNoSuchProcess (handle -1) lets callers tell a missing process from one that showed no window
  // in time, which gives 0.
  if (id == 0) return kNoSuchProcess;
  return WaitForProcessWindow(ports, id, limitMs);
}

void ActivateWindow(WindowActions& actions, WindowHandle window) {
  // Both failure answers of FindProcessWindow are ignored, so its result can be passed straight
  // in.
  if (window == 0 || window == kNoSuchProcess) return;
  actions.Activate(window);
}

}  // namespace vantrel
