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
#include "app/settings.h"
#include "app/tray.h"
#include "common/logic_ports.h"
#include "fakes/fake_desktop.h"
#include "fakes/rule_fixtures.h"
#include "popup/popup_monitor.h"
#include "popup/window_guard.h"
#include "process/process_lists.h"
#include "process/process_monitor.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"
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

// The force-close setting as a flag the test sets.
struct ForceCloseFlag final : ForceCloseSetting {
  bool on = true;  // as the settings are before start-up
  bool ForceCloseOn() const override { return on; }
};

// The pop-up monitor alone. The rules and the force-close flag start as the main window's
// do before start-up; the monitor's state word and count too, as it keeps them.
struct PopupMonitorRig {
  FakeDesktop desktop;
  PopupRules rules;
  ForceCloseFlag forceClose;
  RecordingLog log{desktop.clock};
  RecordingStatus<PopupMonitorShown> status{
      [this] { return PopupMonitorShown{monitor.State(), monitor.InterceptionCount()}; }};
  WindowGuard guard{{.windows = desktop.windows, .processes = desktop.processes, .self = desktop.self}};
  RecordingHits hits;
  PopupMonitor monitor{{.timers = desktop.timers,
                        .clock = desktop.clock,
                        .windowLookup = desktop.windows,
                        .windowInspection = desktop.windows,
                        .windowActions = desktop.windows,
                        .processes = desktop.processes,
                        .log = log,
                        .status = status,
                        .guard = guard,
                        .hits = hits},
                       {.rules = rules, .forceClose = forceClose}};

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

// The leftover-process monitor alone, over rules and a table that start as the main
// window's do before start-up; its state word and count too, as it keeps them.
struct ProcessMonitorRig {
  FakeDesktop desktop;
  ProcessRules rules;
  TableModel residual = MakeResidualTable();
  RecordingLog log{desktop.clock};
  RecordingStatus<ProcessMonitorShown> status{
      [this] { return ProcessMonitorShown{monitor.State(), residual.RowCount(), monitor.CloseCount()}; }};
  RecordingHits hits;
  ProcessMonitor monitor{{.timers = desktop.timers,
                          .processes = desktop.processes,
                          .self = desktop.self,
                          .view = desktop.view,
                          .log = log,
                          .status = status,
                          .hits = hits},
                         {.rules = rules, .residual = residual}};

  // A rule given as its list row's cells (see fixtures::AppendProcessRow).
  void AddRule(const std::vector<std::string>& cells) { fixtures::AppendProcessRow(rules, cells); }

  // As start-up leaves the monitor when its setting is on: monitoring, the count at 0. The
  // switch's own log line and refresh are dropped, so a test reads what follows alone.
  void StartMonitoring() {
    monitor.StartProcessMonitoring();
    monitor.StartCounting();
    log.messages.clear();
    log.text.clear();
    status.shown.clear();
  }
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
  std::string storageRoot = "C:\\Users\\u\\AppData\\Local\\";
  RecordingLog log{desktop.clock};
  RecordingSwitches switches;
  Settings settings{{.view = desktop.view,
                     .settingsFile = desktop.settingsFile,
                     .autostart = desktop.autostart,
                     .self = desktop.self,
                     .dialogs = desktop.dialogs,
                     .log = log,
                     .holdBack = desktop.holdBack},
                    storageRoot, switches, switches};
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

// What the list commands ask of the main window beside their ports: the editors opened, the
// rule files exported or imported, the lists reloaded; each noted by kind.
class RecordingListRequests final : public EditorLauncher, public RuleFileCommands, public RuleListReload {
 public:
  void RunPopupEditor(EditorOpening) override { requests.push_back("popup editor"); }
  void RunProcessEditor(EditorOpening) override { requests.push_back("process editor"); }
  void ExportRules(RuleKind kind) override {
    requests.push_back(kind == RuleKind::Popup ? "export popup" : "export process");
  }
  void ImportRulesFromDialog() override { requests.push_back("import"); }
  void LoadPopupRules() override { requests.push_back("reload popup"); }
  void LoadProcessRules() override { requests.push_back("reload process"); }
  std::vector<std::string> requests;  // in order
};

// The commands of 进程列表 and 程序终结列表 alone, with the leftover-process monitor they
// switch; the rules and lists start empty, the database unconnected.
struct ProcessListRig {
  ProcessMonitorRig monitorRig;
  FakeDesktop& desktop = monitorRig.desktop;
  ProcessRules& rules = monitorRig.rules;
  TableModel& residual = monitorRig.residual;
  RecordingLog& log = monitorRig.log;
  TableModel list = MakeProcessRuleTable();
  RuleDatabase database;
  RuleStore store{database};
  RecordingListRequests requests;
  ProcessListCommands commands{{.menus = desktop.menus,
                                .dialogs = desktop.dialogs,
                                .view = desktop.view,
                                .editors = requests,
                                .shell = desktop.shell,
                                .files = desktop.files,
                                .log = log,
                                .ruleFiles = requests,
                                .store = store,
                                .lists = requests},
                               {.processes = desktop.processes, .self = desktop.self},
                               list,
                               rules,
                               residual,
                               monitorRig.monitor};

  // A rule given as its list row's cells (see fixtures::AppendProcessRow), listed too.
  void AddRule(const std::vector<std::string>& cells) {
    fixtures::AppendProcessRow(rules, cells);
    list.AppendRow(cells);
  }
};

}  // namespace vantrel::fakes
