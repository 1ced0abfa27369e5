#include "popup/popup_monitor.h"

#include <optional>
#include <vector>

#include "popup/popup_texts.h"

namespace vantrel {

const char* StateText(InterceptionState state) {
  switch (state) {
    case InterceptionState::kIntercepting: return text::kIntercepting;
    case InterceptionState::kStopped: return text::kInterceptionStopped;
    case InterceptionState::kUnset: break;
  }
  return "";
}

PopupMonitor::PopupMonitor(PopupMonitorPorts ports, PopupMonitorShared shared)
    : m_ports(ports),
      m_shared(shared),
      m_forceClose({ports.timers, ports.clock, ports.windowLookup, ports.windowInspection, ports.windowActions}),
      m_instant(ports.timers, ports.clock, *this),
      m_recent(ports.clock) {}

// Every switch refreshes the status panel (and with it the tray's tip), the tray's pause
// and resume too: the bar must never say "拦截中" while nothing intercepts.
void PopupMonitor::Switch(int period, InterceptionState state, const char* message) {
  m_ports.timers.SetPeriod(TimerId::弹窗拦截监控, period);
  if (period == 0) m_instant.Cancel();
  m_shared.state = state;
  m_ports.log.AppendLogLine(message);
  m_ports.status.RefreshStatusPanel();
}

void PopupMonitor::StartInterception() { Switch(2000, InterceptionState::kIntercepting, text::kLogInterceptionOn); }
void PopupMonitor::StopInterception() { Switch(0, InterceptionState::kStopped, text::kLogInterceptionOff); }
void PopupMonitor::PauseInterception() { Switch(0, InterceptionState::kStopped, text::kLogInterceptionOff); }
void PopupMonitor::ResumeInterception() { Switch(1000, InterceptionState::kIntercepting, text::kLogInterceptionOn); }

// A window waiting for its force-close, or acted on by a pass moments ago (it may not have
// handled WM_CLOSE yet), has been dealt with already: a rule goes on to the next window it
// matches, so pop-ups in a row are not held up behind a stubborn one, and a pass that
// happens to come right after another does not close, log and count the same window again.
bool PopupMonitor::AlreadyDealtWith(WindowHandle window) const {
  return m_forceClose.IsPending(window) || m_recent.StillClosing(window);
}

void PopupMonitor::Close(WindowHandle window) {
  m_ports.windowActions.PostClose(window);
  // No wait here: a pass that waited would hold up every tick, window event and modal loop
  // opened meanwhile. The window gets its second on the pending list instead.
  if (m_shared.forceCloseOn) m_forceClose.Schedule(window);
}

// The window the rule's look-up found, when it has the rule's size and (for a hide rule)
// is visible.
void PopupMonitor::Intercept(const PopupRuleCells& rule, WindowHandle window) {
  if (window == 0) return;
  // The rectangle is read only for a rule that has a size.
  const bool anySize = rule.sizeText == text::kAnySize;
  if (!anySize && !SizeMatches(rule.sizeText, m_ports.windowLookup.Rect(window))) return;
  const std::string shown = rule.title.empty() ? text::kUnknownTitle : rule.title;
  if (rule.action == text::kActionHide) {
    if (!m_ports.windowLookup.IsVisible(window)) return;
    m_ports.windowActions.HideAsync(window);
    m_ports.log.AppendLogLine(text::kLogPopupHidden + shown);
  } else {
    Close(window);
    m_ports.log.AppendLogLine(text::kLogPopupClosed + shown);
  }
  m_recent.Note(window);
  m_instant.NoteInterception();
  m_shared.interceptionCount = m_shared.interceptionCount.value_or(0) + 1;
  m_ports.status.RefreshStatusPanel();
}

void PopupMonitor::RunInterceptionPass() {
  // A pass never dispatches messages now that force-close does not wait; should a port
  // ever do so, a nested pass is skipped rather than acting on the same window twice.
  if (m_passRunning) return;
  m_passRunning = true;
  // Cleared however the pass ends: a flag left set would stop interception for good.
  struct PassEnd {
    bool& running;
    ~PassEnd() { running = false; }
  } passEnd{m_passRunning};
  m_recent.BeginPass();
  const TableModel& list = m_shared.rules;
  // Rows are acted on in order, each on the window its own look-up would find; one walk
  // of the desktop answers them all. A row whose window an earlier row of this pass has
  // just dealt with is matched again, with the rows after it, against the desktop
  // without that window.
  const std::size_t rows = list.RowCount();
  std::size_t next = 0;
  bool again = true;
  while (again && next < rows) {
    again = false;
    m_index.Update(list, m_ports.windowLookup);
    std::vector<TopWindowName> desktop = m_ports.windowLookup.TopWindowNames();
    std::erase_if(desktop, [&](const TopWindowName& top) { return AlreadyDealtWith(top.window); });
    for (const RuleWindow& match : m_index.Match(desktop, m_ports.windowLookup)) {
      if (match.row < next) continue;
      if (match.row >= rows) break;
      if (AlreadyDealtWith(match.window)) {
        next = match.row;
        again = true;
        break;
      }
      next = match.row + 1;
      Intercept(ReadRuleRow(list, match.row), match.window);
    }
  }
}

}  // namespace vantrel
