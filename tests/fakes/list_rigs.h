#pragma once
// The rule lists' commands over the simulated desktop and a real rule database in a folder
// of the test's own: a reload reads the rules from the store and redraws the list as the
// main window does, and "add" and "modify" run the real editors on the FakeDesktop's editor
// windows. The rest of the main window (settings, tray, status panel) is left out: what a
// list asks of the panel is recorded instead of drawn.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "app/list_columns.h"
#include "app/rule_editors.h"
#include "app/rule_list_views.h"
#include "common/list_commands.h"
#include "fakes/editor_rigs.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "platform/table_model.h"
#include "popup/popup_list_commands.h"
#include "popup/popup_monitor.h"
#include "popup/window_guard.h"
#include "process/process_lists.h"
#include "process/process_monitor.h"
#include "storage/rule_database.h"
#include "storage/rule_list.h"
#include "storage/rule_store.h"

namespace vantrel::fakes {

// What the status panel shows of the two rule lists: their row counts. The main window
// draws its 弹窗规则 and 程序列表 panes from these.
struct ListsShown {
  std::size_t popupRows = 0;
  std::size_t processRows = 0;
  bool operator==(const ListsShown&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ListsShown& shown) {
    return out << '{' << shown.popupRows << " pop-up rows, " << shown.processRows << " process rows}";
  }
};

// The lists read again as the main window reads them: the rules replaced by what the store
// holds (nothing when the select fails), the list redrawn keeping its chosen sort, the view
// told, and the status panel refreshed. Each reload is counted.
class ReloadingLists final : public RuleListReload {
 public:
  struct Lists {
    RuleStore& store;
    const VersionInfo& versions;
    const FileSystem& files;
    MainView& view;
    StatusRefresh& status;
    PopupRules& popupRules;
    TableModel& popupList;
    ProcessRules& processRules;
    TableModel& processList;
  };
  explicit ReloadingLists(Lists lists) : m(lists) {}

  void LoadPopupRules() override {
    m.popupRules.Replace(m.store.LoadPopupRules().value_or(std::vector<PopupRule>{}));
    ShowPopupRules(m.popupRules, m.versions, m.popupList, &m.files);
    m.view.ListChanged(ListId::弹窗拦截列表);
    ++popupLoads;
    m.status.RefreshStatusPanel();
  }
  void LoadProcessRules() override {
    m.processRules.Replace(m.store.LoadProcessRules().value_or(std::vector<ProcessRule>{}));
    ShowProcessRules(m.processRules, m.processList);
    m.view.ListChanged(ListId::进程列表);
    ++processLoads;
    m.status.RefreshStatusPanel();
  }
  int popupLoads = 0;
  int processLoads = 0;

 private:
  Lists m;
};

// The rule files' export and import, noted by kind; the rule-pack commands are tested on
// their own.
class RecordingRuleFiles final : public RuleFileCommands {
 public:
  void ExportRules(RuleKind kind) override {
    requests.push_back(kind == RuleKind::Popup ? "export popup" : "export process");
  }
  void ImportRulesFromDialog() override { requests.push_back("import"); }
  std::vector<std::string> requests;  // in order
};

// What both lists stand on: the desktop, the database, the rules and the lists that show
// them (empty until a reload), their reload and the editors' launcher. The force-close flag
// is the editor's test button's; it starts as the settings are before start-up.
struct RuleListsBase {
  explicit RuleListsBase(const std::string& folderPrefix) : folder(folderPrefix) {
    EXPECT_TRUE(database.ConnectDatabase(folder.Path()));
  }
  RuleListsBase(const RuleListsBase&) = delete;
  RuleListsBase& operator=(const RuleListsBase&) = delete;

  FakeDesktop desktop;
  RuleDatabaseFolder folder;
  RuleDatabase database;
  RuleStore store{database};
  PopupRules popupRules;
  ProcessRules processRules;
  TableModel popupList = MakePopupRuleTable();
  TableModel processList = MakeProcessRuleTable();
  TableModel residual = MakeResidualTable();
  RecordingLog log{desktop.clock};
  RecordingStatus<ListsShown> listsStatus{[this] { return ListsShown{popupList.RowCount(), processList.RowCount()}; }};
  ReloadingLists reloads{{.store = store,
                          .versions = desktop.versions,
                          .files = desktop.files,
                          .view = desktop.view,
                          .status = listsStatus,
                          .popupRules = popupRules,
                          .popupList = popupList,
                          .processRules = processRules,
                          .processList = processList}};
  ForceCloseFlag forceClose;
  WindowGuard guard{{.windows = desktop.windows, .processes = desktop.processes, .self = desktop.self}};
  RuleEditors editors{desktop.editors,
                      {.ports = PopupEditorPortsOf(desktop, guard),
                       .shared = {.store = store, .lists = reloads, .forceCloseOn = forceClose.on},
                       .list = popupList,
                       .rules = popupRules},
                      {.ports = ProcessEditorPortsOf(desktop),
                       .shared = {.store = store, .lists = reloads},
                       .list = processList,
                       .rules = processRules}};
  RecordingRuleFiles ruleFiles;

  RuleListPorts ListPorts() {
    return {.menus = desktop.menus,
            .dialogs = desktop.dialogs,
            .view = desktop.view,
            .editors = editors,
            .shell = desktop.shell,
            .files = desktop.files,
            .log = log,
            .ruleFiles = ruleFiles,
            .store = store,
            .lists = reloads};
  }
};

// 弹窗拦截列表's commands with the pop-up monitor they start and stop.
struct PopupListSide {
  explicit PopupListSide(RuleListsBase& lists)
      : status([this] { return PopupMonitorShown{monitor.State(), monitor.InterceptionCount()}; }),
        monitor({.timers = lists.desktop.timers,
                 .clock = lists.desktop.clock,
                 .windowLookup = lists.desktop.windows,
                 .windowInspection = lists.desktop.windows,
                 .windowActions = lists.desktop.windows,
                 .processes = lists.desktop.processes,
                 .log = lists.log,
                 .status = status,
                 .guard = lists.guard,
                 .hits = hits},
                {.rules = lists.popupRules, .forceClose = lists.forceClose}),
        commands(lists.ListPorts(), lists.popupList, lists.popupRules, monitor, subscriptionWindow) {}

  // Counts the openings of the window of the subscribed lists.
  struct CountingOpener final : SubscriptionWindowOpener {
    void OpenSubscriptionWindow() override { ++openings; }
    int openings = 0;
  };

  RecordingStatus<PopupMonitorShown> status;
  RecordingHits hits;
  CountingOpener subscriptionWindow;
  PopupMonitor monitor;
  PopupListCommands commands;
};

// 进程列表's and 程序终结列表's commands with the leftover-process monitor they switch.
struct ProcessListSide {
  explicit ProcessListSide(RuleListsBase& lists)
      : status([this, &lists] {
          return ProcessMonitorShown{monitor.State(), lists.residual.RowCount(), monitor.CloseCount()};
        }),
        monitor({.timers = lists.desktop.timers,
                 .processes = lists.desktop.processes,
                 .self = lists.desktop.self,
                 .view = lists.desktop.view,
                 .log = lists.log,
                 .status = status,
                 .hits = hits},
                {.rules = lists.processRules, .residual = lists.residual}),
        commands(lists.ListPorts(), {.processes = lists.desktop.processes, .self = lists.desktop.self},
                 lists.processList, lists.processRules, lists.residual, monitor) {}

  RecordingStatus<ProcessMonitorShown> status;
  RecordingHits hits;
  ProcessMonitor monitor;
  ProcessListCommands commands;
};

// 弹窗拦截列表 alone.
struct PopupListRig : RuleListsBase {
  explicit PopupListRig(const std::string& folderPrefix = "vantrel-popup-list-") : RuleListsBase(folderPrefix) {}
  PopupListSide popup{*this};
  PopupMonitor& monitor = popup.monitor;
  PopupListCommands& commands = popup.commands;
};

// 进程列表 and 程序终结列表 alone. Unlike ProcessListRig (feature_rigs.h), which only notes
// what the commands ask of the main window, the lists here are stored and read back.
struct ProcessListsRig : RuleListsBase {
  explicit ProcessListsRig(const std::string& folderPrefix = "vantrel-process-list-") : RuleListsBase(folderPrefix) {}
  ProcessListSide process{*this};
  ProcessMonitor& monitor = process.monitor;
  ProcessListCommands& commands = process.commands;

  // As start-up leaves the monitor when its setting is on: monitoring, the count at 0. The
  // switch's own log line and refresh are dropped, so a test reads what follows alone.
  void StartMonitoring() {
    monitor.StartProcessMonitoring();
    monitor.StartCounting();
    log.messages.clear();
    log.text.clear();
    process.status.shown.clear();
  }
};

// Both lists over one database: for what crosses from one list to the other (an editor of
// one opened while the other's runs) or meets both alike (a fault of the file).
struct RuleListsRig : RuleListsBase {
  RuleListsRig() : RuleListsBase("vantrel-rule-lists-") {}
  PopupListSide popup{*this};
  ProcessListSide process{*this};
};

}  // namespace vantrel::fakes
