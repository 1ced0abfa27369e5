#include "popup/force_close.h"

#include <algorithm>

#include "app/app.h"

namespace vantrel {

namespace {

// The timer is one-shot, set for the earliest deadline still ahead.
void ArmForEarliest(App& app, std::uint64_t now) {
  const std::vector<PendingForceClose>& pending = app.Model().forceClose.pending;
  if (pending.empty()) {
    app.Ports().timers.SetPeriod(TimerId::强制关闭, 0);
    return;
  }
  const std::uint64_t due = pending.front().deadline;
  app.Ports().timers.SetPeriod(TimerId::强制关闭, due > now ? static_cast<int>(due - now) : 1);
}

bool StillThere(const AppPorts& ports, const PendingForceClose& entry) {
  return ports.windowLookup.Exists(entry.window) && ports.windowInspection.ProcessId(entry.window) == entry.processId;
}

}  // namespace

void ScheduleForceClose(App& app, WindowHandle window) {
  if (window == 0 || IsForceClosePending(app, window)) return;
  const AppPorts& ports = app.Ports();
  const std::uint64_t now = ports.clock.TickCount();
  // Deadlines only grow, so appending keeps the list in deadline order.
  app.Model().forceClose.pending.push_back(
      {window, ports.windowInspection.ProcessId(window), now + static_cast<std::uint64_t>(kForceCloseGraceMs)});
  ArmForEarliest(app, now);
}

bool IsForceClosePending(const App& app, WindowHandle window) {
  const std::vector<PendingForceClose>& pending = app.Model().forceClose.pending;
  return std::any_of(pending.begin(), pending.end(), [&](const PendingForceClose& p) { return p.window == window; });
}

void OnForceCloseTimer(App& app) {
  const AppPorts& ports = app.Ports();
  std::vector<PendingForceClose>& pending = app.Model().forceClose.pending;
  const std::uint64_t now = ports.clock.TickCount();
  // Taken off the list before acting: forcing a window sends messages to its thread, and
  // whatever runs meanwhile must see a list that is already up to date.
  std::vector<PendingForceClose> due;
  std::erase_if(pending, [&](const PendingForceClose& entry) {
    if (!StillThere(ports, entry)) return true;
    if (entry.deadline > now) return false;
    due.push_back(entry);
    return true;
  });
  ArmForEarliest(app, now);
  for (const PendingForceClose& entry : due)
    if (StillThere(ports, entry)) ports.windowActions.ForceClose(entry.window);
}

}  // namespace vantrel
