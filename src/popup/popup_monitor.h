#pragma once
// The periodic pass that enforces the pop-up rules, the commands that switch it, and the
// force-close and instant passes that serve it.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/logic_ports.h"
#include "platform/clock.h"
#include "platform/process_ports.h"
#include "platform/timers.h"
#include "platform/window_ports.h"
#include "popup/force_close.h"
#include "popup/hidden_windows.h"
#include "popup/instant_trigger.h"
#include "popup/popup_match.h"
#include "popup/recent_actions.h"
#include "popup/told_closes.h"
#include "popup/window_guard.h"
#include "storage/rule_hits.h"

namespace vantrel {

// The state word the status panel shows: nothing before start-up has switched it.
enum class InterceptionState { kUnset, kIntercepting, kStopped };
const char* StateText(InterceptionState state);

struct PopupMonitorPorts {
  Timers& timers;
  const Clock& clock;
  const WindowLookup& windowLookup;
  const WindowInspection& windowInspection;
  WindowActions& windowActions;
  const Processes& processes;  // the creation times that tell a hidden window's process from a later one
  ActivityLog& log;
  StatusRefresh& status;
  const WindowGuard& guard;
  RuleHitCounter& hits;  // told of every action it logs and counts
};

// The force-close setting as it stands: read at every close, so a click on its box counts
// from the next window on.
class ForceCloseSetting {
 public:
  virtual ~ForceCloseSetting() = default;
  virtual bool ForceCloseOn() const = 0;
};

// What the monitor reads from the main window: the rules, and the force-close setting.
struct PopupMonitorShared {
  const PopupRules& rules;  // 弹窗拦截列表
  const ForceCloseSetting& forceClose;
};

// The commands that switch interception, as the settings and the tray menu give them.
class InterceptionSwitch {
 public:
  virtual ~InterceptionSwitch() = default;
  virtual void StartInterception() = 0;
  virtual void StopInterception() = 0;
  virtual void PauseInterception() = 0;
  virtual void ResumeInterception() = 0;
};

class PopupMonitor final : public InterceptionPass, public InterceptionSwitch, private GivenBackWindows {
 public:
  PopupMonitor(PopupMonitorPorts ports, PopupMonitorShared shared);

  void StartInterception() override;
  void StopInterception() override;
  void PauseInterception() override;
  void ResumeInterception() override;

  // One tick of 弹窗拦截监控: every rule of 弹窗拦截列表 looked up, measured and acted on.
  void RunInterceptionPass();

  // A top-level window of another program was created, shown or renamed (0: unknown).
  void OnForeignWindowEvent(WindowHandle window);
  // A window the hook inside its own program hid as it was being shown, because a rule
  // seemed to take it: the first rule that takes it acts on it as on a shown window. False
  // when no rule does (interception off, the rules changed, a protected window, a window
  // the user took back from its rule): the caller shows it again.
  bool OnHeldBackWindow(WindowHandle window);
  void OnInstantTimer();
  void OnForceCloseTimer() { m_forceClose.OnTimer(); }

  // What the status panel and the tray show: the state word, nothing before a switch, and
  // the count, empty until start-up starts it.
  const InterceptionState& State() const { return m_state; }
  const std::optional<std::uint64_t>& InterceptionCount() const { return m_interceptionCount; }
  void StartCounting() { m_interceptionCount = 0; }
  // The windows the hide rules hid, for the user to take back.
  HiddenWindows& Hidden() { return m_hidden; }

  bool PassRunning() const override { return m_passRunning; }
  void RunPass() override { RunInterceptionPass(); }

  // What was done in an event's turn and is not told yet, told now: before the program ends.
  void TellDeferred() { AccountDeferred(); }

 private:
  void OnGivenBack(WindowHandle window) override;
  void Switch(int period, InterceptionState state, const char* message);
  bool AlreadyDealtWith(WindowHandle window) const;
  void Intercept(const PopupRule& rule, WindowHandle found);
  std::string LoggedTitle(const PopupRule& rule, WindowHandle window) const;
  std::optional<std::string> Act(const PopupRule& rule, WindowHandle window, bool heldBack = false);
  void Account(const std::string& line, RecordId record);
  void AccountDeferred();
  void NoteProtected(const PopupRule& rule, const std::string& className);
  bool InterceptNow(WindowHandle window, bool heldBack = false);
  bool InterceptInTurn(WindowHandle window, bool heldBack);
  void Close(WindowHandle window);
  void InterceptBelowRestored(const std::vector<TopWindowName>& desktop, std::size_t row);

  PopupMonitorPorts m_ports;
  PopupMonitorShared m_shared;
  InterceptionState m_state = InterceptionState::kUnset;
  std::optional<std::uint64_t> m_interceptionCount;
  ForceCloser m_forceClose;
  InstantTrigger m_instant;
  RecentActions m_recent;
  ToldCloses m_toldCloses;
  HiddenWindows m_hidden;
  PopupRuleIndex m_index;  // 弹窗拦截列表 by what each rule looks for
  // Log lines of actions taken in an event's turn, each with the record of its rule.
  std::vector<std::pair<std::string, RecordId>> m_deferred;
  // Rules that have met a protected window: each says so in the log once, not every pass.
  std::unordered_set<std::string> m_protectedLogged;
  bool m_passRunning = false;
};

}  // namespace vantrel
