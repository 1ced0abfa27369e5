#pragma once
// One feature at a time over the simulated desktop: each rig builds a single feature on the
// FakeDesktop's ports, owns what the main window would share with it, and records what the
// feature asks of the main window (log lines, status refreshes) instead of drawing them.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/activity_log.h"
#include "app/main_model.h"
#include "app/settings.h"
#include "app/tray.h"
#include "common/logic_ports.h"
#include "fakes/fake_desktop.h"
#include "fakes/rule_fixtures.h"
#include "popup/popup_monitor.h"
#include "popup/window_guard.h"
#include "process/process_monitor.h"
#include "platform/table_model.h"
#include "storage/rule_hits.h"
#include "storage/rule_list.h"
#include "app/list_columns.h"

namespace vantrel::fakes {

// The log as the main window writes it: each entry framed and timed by the rig's clock, so
// a test reads the same text the log box would show.
class RecordingLog final : public ActivityLog {
 public:
  explicit RecordingLog(const Clock& clock) : m_clock(clock) {}
  void AppendLogLine(const std::string& message) override {
    messages.push_back(message);
    text += LogLineText(FormatLogTime(m_clock.Now(), m_clock.Uses24HourClock()), message);
  }
  std::vector<std::string> messages;  // as the feature passed them
  std::string text;                   // as the log box would hold them

 private:
  const Clock& m_clock;
};

// The hits a monitor reports, by record number, in order.
class RecordingHits final : public RuleHitCounter {
 public:
  void PopupRuleHit(RecordId record) override { popup.push_back(record); }
  void ProcessRuleHit(RecordId record) override { process.push_back(record); }
  std::vector<RecordId> popup;
  std::vector<RecordId> process;
};

// The status panel as seen from a feature: every refresh notes what the panes would show
// then (`read`), and a refresh asked only if stale happens only when that differs from
// what was shown last, as the main window does.
template <typename Shown>
class RecordingStatus final : public StatusRefresh {
 public:
  explicit RecordingStatus(std::function<Shown()> read) : m_read(std::move(read)) {}
  void RefreshStatusPanel() override { shown.push_back(m_read()); }
  void RefreshStatusPanelIfStale() override {
    if (shown.empty() || !(m_read() == shown.back())) RefreshStatusPanel();
  }
  int Refreshes() const { return static_cast<int>(shown.size()); }
  std::vector<Shown> shown;  // at every refresh, in order

 private:
  std::function<Shown()> m_read;
};

// What the status panel shows of the pop-up monitor: its state word and its count.
struct PopupMonitorShown {
  InterceptionState state = InterceptionState::kUnset;
  std::optional<std::uint64_t> count;
  bool operator==(const PopupMonitorShown&) const = default;
  // Readable in a failed assertion.
  friend std::ostream& operator<<(std::ostream& out, const PopupMonitorShown& shown) {
    out << '{' << StateText(shown.state) << ", ";
    return shown.count ? out << *shown.count << '}' : out << "no count}";
  }
};

// The pop-up monitor alone. The rules, state word, count and force-close flag start as the
// main window's do before start-up.
struct PopupMonitorRig {
  FakeDesktop desktop;
  PopupRules rules;
  InterceptionState state = InterceptionState::kUnset;
  std::optional<std::uint64_t> interceptionCount;
  bool forceCloseOn = true;
  RecordingLog log{desktop.clock};
  RecordingStatus<PopupMonitorShown> status{[this] { return PopupMonitorShown{state, interceptionCount}; }};
  WindowGuard guard{{.windows = desktop.windows, .processes = desktop.processes, .self = desktop.self}};
  RecordingHits hits;
  PopupMonitor monitor{{.timers = desktop.timers,
                        .clock = desktop.clock,
                        .windowLookup = desktop.windows,
                        .windowInspection = desktop.windows,
                        .windowActions = desktop.windows,
                        .log = log,
                        .status = status,
                        .guard = guard,
                        .hits = hits},
                       {.rules = rules,
                        .state = state,
                        .interceptionCount = interceptionCount,
                        .forceCloseOn = forceCloseOn}};

  // A rule given as its list row's cells (see fixtures::AppendPopupRow).
  void AddRule(const std::vector<std::string>& cells) { fixtures::AppendPopupRow(rules, cells); }
  // Log entries written so far.
  int LogLines() const { return static_cast<int>(log.messages.size()); }
};

// What the status panel shows of the leftover-process monitor: its state word, the rows of
// 程序终结列表 and its close count.
struct ProcessMonitorShown {
  MonitoringState state = MonitoringState::kUnset;
  std::size_t residualRows = 0;
  std::optional<std::uint64_t> count;
  bool operator==(const ProcessMonitorShown&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ProcessMonitorShown& shown) {
    out << '{' << StateText(shown.state) << ", " << shown.residualRows << " rows, ";
    return shown.count ? out << *shown.count << '}' : out << "no count}";
  }
};

// The leftover-process monitor alone, over rules, a table, a state word and a count that
// start as the main window's do before start-up.
struct ProcessMonitorRig {
  FakeDesktop desktop;
  ProcessRules rules;
  TableModel residual = MakeResidualTable();
  MonitoringState state = MonitoringState::kUnset;
  std::optional<std::uint64_t> closeCount;
  RecordingLog log{desktop.clock};
  RecordingStatus<ProcessMonitorShown> status{
      [this] { return ProcessMonitorShown{state, residual.RowCount(), closeCount}; }};
  RecordingHits hits;
  ProcessMonitor monitor{{.timers = desktop.timers,
                          .processes = desktop.processes,
                          .self = desktop.self,
                          .view = desktop.view,
                          .log = log,
                          .status = status,
                          .hits = hits},
                         {.rules = rules, .residual = residual, .state = state, .closeCount = closeCount}};

  // A rule given as its list row's cells (see fixtures::AppendProcessRow).
  void AddRule(const std::vector<std::string>& cells) { fixtures::AppendProcessRow(rules, cells); }
};

// The monitors' switches as the settings and the tray give them: each command noted by name.
class RecordingSwitches final : public InterceptionSwitch, public ProcessMonitoringSwitch {
 public:
  void StartInterception() override { calls.push_back("StartInterception"); }
  void StopInterception() override { calls.push_back("StopInterception"); }
  void PauseInterception() override { calls.push_back("PauseInterception"); }
  void ResumeInterception() override { calls.push_back("ResumeInterception"); }
  void StartProcessMonitoring() override { calls.push_back("StartProcessMonitoring"); }
  void StopProcessMonitoring() override { calls.push_back("StopProcessMonitoring"); }
  void PauseProcessMonitoring() override { calls.push_back("PauseProcessMonitoring"); }
  void ResumeProcessMonitoring() override { calls.push_back("ResumeProcessMonitoring"); }
  std::vector<std::string> calls;  // in order
};

// The settings alone: the flags start as the main window's do, the monitors they switch
// are recorded, and the storage root is the one start-up chooses on a usual machine.
struct SettingsRig {
  FakeDesktop desktop;
  AppSettings flags;
  std::string storageRoot = "C:\\Users\\u\\AppData\\Local\\";
  RecordingLog log{desktop.clock};
  RecordingSwitches switches;
  Settings settings{{.view = desktop.view,
                     .settingsFile = desktop.settingsFile,
                     .autostart = desktop.autostart,
                     .self = desktop.self,
                     .dialogs = desktop.dialogs,
                     .log = log},
                    flags, storageRoot, switches, switches};
};

// The tray menu's "add" items, noted by kind.
class RecordingRuleAdding final : public TrayRuleAdding {
 public:
  void AddPopupRuleFromTray() override { added.push_back("popup"); }
  void AddProcessRuleFromTray() override { added.push_back("process"); }
  std::vector<std::string> added;
};

// The tray alone: its icon and menu over the FakeDesktop, the state words it shows set by
// the test, the monitors it switches and the editors it opens recorded.
struct TrayRig {
  FakeDesktop desktop;
  bool closeToTray = true;
  InterceptionState popupState = InterceptionState::kUnset;
  MonitoringState processState = MonitoringState::kUnset;
  RecordingSwitches switches;
  RecordingRuleAdding adding;
  Tray tray{{.trayIcon = desktop.trayIcon,
             .notificationArea = desktop.notificationArea,
             .view = desktop.view,
             .menus = desktop.menus,
             .self = desktop.self},
            closeToTray, adding, switches, switches, popupState, processState};
};

}  // namespace vantrel::fakes
