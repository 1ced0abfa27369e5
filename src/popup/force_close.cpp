#include "popup/force_close.h"

#include <algorithm>

namespace vantrel {

// The timer is one-shot, set for the earliest deadline still ahead.
void ForceCloser::ArmForEarliest(std::uint64_t now) {
  if (m_pending.empty()) {
    m_ports.timers.SetPeriod(TimerId::强制关闭, 0);
    return;
  }
  const std::uint64_t due = m_pending.front().deadline;
  m_ports.timers.SetPeriod(TimerId::强制关闭, due > now ? static_cast<int>(due - now) : 1);
}

bool ForceCloser::StillThere(const PendingForceClose& entry) const {
  return m_ports.windowLookup.Exists(entry.window) &&
         m_ports.windowInspection.ProcessId(entry.window) == entry.processId;
}

void ForceCloser::Schedule(WindowHandle window) {
  if (window == 0 || IsPending(window)) return;
  const std::uint64_t now = m_ports.clock.TickCount();
  // Deadlines only grow, so appending keeps the list in deadline order.
  m_pending.push_back(
      {window, m_ports.windowInspection.ProcessId(window), now + static_cast<std::uint64_t>(kForceCloseGraceMs)});
  // Its answer tells, when the second is up, whether forcing it can wait on a hung program.
  m_ports.windowActions.Ping(window);
  ArmForEarliest(now);
}

bool ForceCloser::IsPending(WindowHandle window) const {
  return std::any_of(m_pending.begin(), m_pending.end(), [&](const PendingForceClose& p) { return p.window == window; });
}

void ForceCloser::Cancel(WindowHandle window) {
  if (std::erase_if(m_pending, [&](const PendingForceClose& p) { return p.window == window; }) > 0)
    ArmForEarliest(m_ports.clock.TickCount());
}

void ForceCloser::OnTimer() {
  const std::uint64_t now = m_ports.clock.TickCount();
  // Taken off the list before acting: forcing a window sends messages to its thread, and
  // whatever runs meanwhile must see a list that is already up to date.
  std::vector<PendingForceClose> due;
  std::erase_if(m_pending, [&](const PendingForceClose& entry) {
    if (!StillThere(entry)) return true;
    if (entry.deadline > now) return false;
    due.push_back(entry);
    return true;
  });
  // Forcing re-parents the window, which waits on its thread: a program that has not
  // answered since the close was posted would hang the program with it. Such a window,
  // and one that stopped answering since, waits another interval and is asked again.
  std::vector<PendingForceClose> answering;
  for (const PendingForceClose& entry : due) {
    if (m_ports.windowActions.Answered(entry.window))
      answering.push_back(entry);
    else
      AskAgainLater(entry, now);
  }
  ArmForEarliest(now);
  for (const PendingForceClose& entry : answering) {
    if (!StillThere(entry) || m_ports.windowActions.ForceClose(entry.window)) continue;
    AskAgainLater(entry, m_ports.clock.TickCount());
    ArmForEarliest(m_ports.clock.TickCount());
  }
}

void ForceCloser::AskAgainLater(PendingForceClose entry, std::uint64_t now) {
  m_ports.windowActions.Ping(entry.window);
  entry.deadline = now + static_cast<std::uint64_t>(kForceCloseGraceMs);
  m_pending.push_back(entry);  // no deadline on the list is later than this one
}

}  // namespace vantrel
