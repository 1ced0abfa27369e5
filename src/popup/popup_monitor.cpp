#include "popup/popup_monitor.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/name_checks.h"
#include "popup/popup_texts.h"
#include "storage/rule_values.h"

namespace vantrel {

namespace {

// Set for the length of a pass, and cleared however it ends: a flag left set would stop
// interception for good.
struct RunningFlag {
  explicit RunningFlag(bool& flag) : running(flag) { running = true; }
  ~RunningFlag() { running = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
  bool& running;
};

}  // namespace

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
      m_forceClose({.timers = ports.timers,
                    .clock = ports.clock,
                    .windowLookup = ports.windowLookup,
                    .windowInspection = ports.windowInspection,
                    .windowActions = ports.windowActions}),
      m_instant(ports.timers, ports.clock, *this),
      m_recent(ports.clock),
      m_toldCloses(ports.windowLookup, ports.windowInspection),
      m_hidden({ports.windowLookup, ports.windowInspection, ports.windowActions, ports.guard, ports.processes, ports.log,
                *this}) {}

// Restored at once after a hide or a close that failed: nothing may still count the window
// as dealt with, or a hold-back of it at its activation would keep it hidden for good.
void PopupMonitor::OnGivenBack(WindowHandle window) {
  m_recent.Forget(window);
  m_forceClose.Cancel(window);
  m_toldCloses.Forget(window);
}

// Every switch refreshes the status panel (and with it the tray's tip), the tray's pause
// and resume too: the bar must never say "拦截中" while nothing intercepts.
void PopupMonitor::Switch(int period, InterceptionState state, const char* message) {
  AccountDeferred();  // what was done before the switch is told before it
  m_ports.timers.SetPeriod(TimerId::弹窗拦截监控, period);
  if (period == 0) m_instant.Cancel();
  m_state = state;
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
  if (m_shared.forceClose.ForceCloseOn()) m_forceClose.Schedule(window);
}

// The window the rule's look-up found, when it has the rule's size and (for a hide rule)
// is visible.
void PopupMonitor::Intercept(const PopupRule& rule, WindowHandle window) {
  if (std::optional<std::string> line = Act(rule, window)) Account(*line, rule.record);
}

// The rule's title as the log names it; a pattern or a program rule names what the window
// itself was titled too, read before the action, since the rule's text does not say.
std::string PopupMonitor::LoggedTitle(const PopupRule& rule, WindowHandle window) const {
  std::string shown = ShownTitle(rule);
  if (rule.match == MatchKind::kExact) return shown;
  const std::string own = m_ports.windowInspection.Title(window);
  return shown + text::kLogWindowTitleBefore + (own.empty() ? text::kUnknownTitle : ShownText(own)) +
         text::kLogWindowTitleAfter;
}

// The action alone; its log line, or nothing when the rule does not act on the window.
std::optional<std::string> PopupMonitor::Act(const PopupRule& rule, WindowHandle window, bool heldBack) {
  if (window == 0) return std::nullopt;
  if (m_hidden.Exempted(window, rule.record)) return std::nullopt;  // the user took it back
  // The rectangle is read only for a rule that has a size.
  if (!rule.size.Any() && !SizeMatches(rule.size, m_ports.windowLookup.Rect(window))) return std::nullopt;
  const std::string shown = LoggedTitle(rule, window);
  std::string line;
  if (rule.action == PopupAction::kHide) {
    // A held-back window is hidden only until its rule says what becomes of it.
    if (!heldBack && !m_ports.windowLookup.IsVisible(window)) return std::nullopt;
    m_ports.windowActions.HideAsync(window);
    m_hidden.NoteHidden(window, rule.record);
    line = text::kLogPopupHidden + shown;
  } else {
    Close(window);
    // Held back, it is hidden now: should the close fail, the user can have it back.
    if (heldBack) m_hidden.NoteHidden(window, rule.record);
    line = text::kLogPopupClosed + shown;
    m_recent.Note(window);
    if (!m_toldCloses.FirstTime(window)) return std::nullopt;  // sent again, told once
    m_instant.NoteInterception();
    return line;
  }
  m_recent.Note(window);
  m_instant.NoteInterception();
  return line;
}

void PopupMonitor::Account(const std::string& line, RecordId record) {
  m_ports.log.AppendLogLine(line);
  m_interceptionCount = m_interceptionCount.value_or(0) + 1;
  m_ports.hits.PopupRuleHit(record);
  m_ports.status.RefreshStatusPanel();
}

// Logged and counted after the event's turn, which stays short: drawing the log and the
// status bar can wait the 15 ms until the event's pass, the close cannot.
void PopupMonitor::AccountDeferred() {
  for (const auto& [line, record] : std::exchange(m_deferred, {})) Account(line, record);
}

// The window an event names is matched at once, in the event's own turn: an advertisement
// closed before the next message of its program is drawn less often than one a pass
// finds 15 ms later. The passes the event also schedules stay, for a title or a size that
// comes a moment later and for what events miss.
void PopupMonitor::OnForeignWindowEvent(WindowHandle window) {
  if (window != 0 && m_ports.timers.Period(TimerId::弹窗拦截监控) > 0 && !m_passRunning) InterceptNow(window);
  m_instant.OnForeignWindowEvent();
}

// The first rule, in list order, whose look-up takes this window acts on it, as a pass acts
// on the window each rule finds; it then counts as dealt with, so no later rule and no
// pass acts on it again: one action, one log line, one count.
bool PopupMonitor::InterceptNow(WindowHandle window, bool heldBack) {
  const bool acted = InterceptInTurn(window, heldBack);
  m_hidden.SaveIfChanged();  // a window hidden in the event's turn is on record before the next event
  return acted;
}

bool PopupMonitor::InterceptInTurn(WindowHandle window, bool heldBack) {
  m_recent.BeginPass();  // the event's turn is a pass of one window
  if (AlreadyDealtWith(window)) return true;
  const TopWindowName name = m_ports.windowLookup.NameOf(window);
  const PopupRules& rules = m_shared.rules;
  m_index.Update(rules, m_ports.windowLookup);
  const std::vector<std::size_t> rows = m_index.RowsFor(name, m_ports.windowLookup, &m_ports.guard);
  if (rows.empty()) return false;
  if (m_ports.guard.IsProtected(window, name.className)) {
    for (std::size_t row : rows) NoteProtected(rules[row], name.className);
    return false;
  }
  const RunningFlag running(m_passRunning);  // no pass starts inside this one
  for (std::size_t row : rows) {
    if (AlreadyDealtWith(window)) return true;  // acted on by an earlier row, told or not
    if (std::optional<std::string> line = Act(rules[row], window, heldBack)) {
      m_deferred.emplace_back(*line, rules[row].record);
      return true;
    }
  }
  return AlreadyDealtWith(window);
}

bool PopupMonitor::OnHeldBackWindow(WindowHandle window) {
  if (window == 0 || m_ports.timers.Period(TimerId::弹窗拦截监控) == 0 || m_passRunning) return false;
  const bool acted = InterceptNow(window, true);
  m_instant.OnForeignWindowEvent();  // the log line and the count come with the next pass
  return acted;
}

void PopupMonitor::OnInstantTimer() {
  AccountDeferred();
  m_instant.OnTimer();
}

void PopupMonitor::NoteProtected(const PopupRule& rule, const std::string& className) {
  const PopupValues values = ValuesOf(rule);
  const std::string key = std::to_string(rule.record) + '\0' + values[0] + '\0' + values[1];
  if (!m_protectedLogged.insert(key).second) return;
  m_ports.log.AppendLogLine(text::kLogProtectedWindow + className);
}

// The rule's first window is one the user took back from it: the rule goes on to the next
// window it would take, as if the one given back were not there, so a restored window
// does not shelter the pop-ups that come after it.
void PopupMonitor::InterceptBelowRestored(const std::vector<TopWindowName>& desktop, std::size_t row) {
  const PopupRule& rule = m_shared.rules[row];
  std::vector<TopWindowName> rest = desktop;
  std::erase_if(rest, [&](const TopWindowName& top) {
    return m_hidden.Exempted(top.window, rule.record) || AlreadyDealtWith(top.window);
  });
  for (const RuleWindow& match : m_index.Match(rest, m_ports.windowLookup, &m_ports.guard)) {
    if (match.row != row) continue;
    const auto top = std::find_if(rest.begin(), rest.end(),
                                  [&](const TopWindowName& w) { return w.window == match.window; });
    if (m_ports.guard.IsProtected(match.window, top->className)) NoteProtected(rule, top->className);
    else Intercept(rule, match.window);
    return;
  }
}

void PopupMonitor::RunInterceptionPass() {
  // A pass never dispatches messages now that force-close does not wait; should a port
  // ever do so, a nested pass is skipped rather than acting on the same window twice.
  if (m_passRunning) return;
  const RunningFlag running(m_passRunning);
  AccountDeferred();
  m_recent.BeginPass();
  const PopupRules& list = m_shared.rules;
  // Rules are acted on in order, each on the window its own look-up would find; one walk
  // of the desktop answers them all. A row whose window an earlier row of this pass has
  // just dealt with, or that is protected, is matched again, with the rows after it,
  // against the desktop without that window.
  const std::size_t rows = list.Size();
  std::vector<WindowHandle> passedOver;  // protected windows met in this pass
  const auto isPassedOver = [&](WindowHandle window) {
    return std::find(passedOver.begin(), passedOver.end(), window) != passedOver.end();
  };
  std::size_t next = 0;
  bool again = true;
  // One walk of the desktop for the whole pass: what a row has dealt with leaves this list.
  std::vector<TopWindowName> desktop;
  if (rows > 0) desktop = m_ports.windowLookup.TopWindowNames();
  while (again && next < rows) {
    again = false;
    m_index.Update(list, m_ports.windowLookup);
    std::erase_if(desktop,
                  [&](const TopWindowName& top) { return AlreadyDealtWith(top.window) || isPassedOver(top.window); });
    const std::vector<RuleWindow> matches = m_index.Match(desktop, m_ports.windowLookup, &m_ports.guard);
    for (const RuleWindow& match : matches) {
      if (match.row < next) continue;
      if (match.row >= rows) break;
      if (AlreadyDealtWith(match.window)) {
        next = match.row;
        again = true;
        break;
      }
      const auto top = std::find_if(desktop.begin(), desktop.end(),
                                    [&](const TopWindowName& w) { return w.window == match.window; });
      const std::string& className = top->className;  // every match is a window of `desktop`
      if (m_ports.guard.IsProtected(match.window, className)) {
        passedOver.push_back(match.window);
        for (const RuleWindow& other : matches)
          if (other.row >= match.row && other.row < rows && other.window == match.window)
            NoteProtected(list[other.row], className);
        next = match.row;
        again = true;
        break;
      }
      next = match.row + 1;
      if (m_hidden.Exempted(match.window, list[match.row].record)) InterceptBelowRestored(desktop, match.row);
      else Intercept(list[match.row], match.window);
    }
  }
  // One write for the pass, however many windows it hid.
  m_hidden.SaveIfChanged();
}

}  // namespace vantrel
