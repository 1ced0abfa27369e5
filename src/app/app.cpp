#include "app/app.h"

#include "app/activity_log.h"
#include "app/list_columns.h"
#include "app/storage_root.h"
#include "app/texts.h"
#include "popup/popup_match.h"
#include "popup/popup_texts.h"
#include "platform/command_line.h"
#include "platform/process_names.h"
#include "platform/process_queries.h"
#include "app/rule_list_views.h"
#include "storage/rule_takeover.h"
#include "storage/subscribed_record.h"

namespace vantrel {

RuleListPorts App::ListPorts(const AppPorts& p) {
  return {.menus = p.menus,
          .dialogs = p.dialogs,
          .view = p.view,
          .editors = m_editors,
          .shell = p.shell,
          .files = p.files,
          .log = *this,
          .ruleFiles = m_rulePacks,
          .store = m_model.store,
          .lists = *this};
}

App::App(AppPorts p)
    : m_ports(p),
      m_subscriptions(m_subscriptionStore, p.listFetcher, *this, p.clock, *this),
      m_guard({.windows = p.windowInspection, .processes = p.processes, .self = p.self}),
      m_hits(p.clock, p.view,
             {.store = m_hitStore,
              .popupRules = m_model.popupRules,
              .processRules = m_model.processRules,
              .popupTable = m_model.弹窗拦截列表,
              .processTable = m_model.进程列表}),
      m_interception({.timers = p.timers,
                      .clock = p.clock,
                      .windowLookup = p.windowLookup,
                      .windowInspection = p.windowInspection,
                      .windowActions = p.windowActions,
                      .processes = p.processes,
                      .log = *this,
                      .status = *this,
                      .guard = m_guard,
                      .hits = m_hits},
                     {.rules = m_model.popupRules, .forceClose = *this}),
      m_leftovers({.timers = p.timers,
                   .processes = p.processes,
                   .self = p.self,
                   .view = p.view,
                   .log = *this,
                   .status = *this,
                   .hits = m_hits},
                  {.rules = m_model.processRules, .residual = m_model.程序终结列表}),
      m_settings({.view = p.view,
                  .settingsFile = p.settingsFile,
                  .autostart = p.autostart,
                  .self = p.self,
                  .dialogs = p.dialogs,
                  .log = *this,
                  .holdBack = p.holdBack},
                 m_model.storageRoot, m_interception, m_leftovers),
      m_rulePacks({.fileDialogs = p.fileDialogs,
                   .dialogs = p.dialogs,
                   .processes = p.processes,
                   .log = *this,
                   .lists = *this,
                   .view = p.view},
                  m_model.store),
      m_editors(p.editors,
                {.ports = {.dialogs = p.dialogs,
                           .view = p.view,
                           .pointer = p.pointer,
                           .windowLookup = p.windowLookup,
                           .windowActions = p.windowActions,
                           .processes = p.processes,
                           .eventLoop = p.eventLoop,
                           .files = p.files,
                           .icons = p.icons,
                           .guard = m_guard},
                 .shared = {.store = m_model.store, .lists = *this, .forceCloseOn = m_settings.Flags().强制关闭},
                 .list = m_model.弹窗拦截列表,
                 .rules = m_model.popupRules},
                {.ports = {.dialogs = p.dialogs,
                           .view = p.view,
                           .pointer = p.pointer,
                           .windowLookup = p.windowLookup,
                           .windowInspection = p.windowInspection,
                           .processes = p.processes,
                           .eventLoop = p.eventLoop,
                           .files = p.files,
                           .icons = p.icons,
                           .versions = p.versions},
                 .shared = {.store = m_model.store, .lists = *this},
                 .list = m_model.进程列表,
                 .rules = m_model.processRules}),
      m_popupList(ListPorts(p), m_model.弹窗拦截列表, m_model.popupRules, m_interception, *this),
      m_processList(ListPorts(p), {.processes = p.processes, .self = p.self}, m_model.进程列表, m_model.processRules,
                    m_model.程序终结列表,
                    m_leftovers),
      m_tray({.trayIcon = p.trayIcon,
              .notificationArea = p.notificationArea,
              .view = p.view,
              .menus = p.menus,
              .self = p.self},
             m_settings.Flags().托盘事件, *this, m_interception, m_leftovers, m_interception.State(),
             m_leftovers.State()),
      m_tutorials({.files = p.files, .shell = p.shell, .dialogs = p.dialogs}) {
  m_tray.SetHiddenWindows(m_interception.Hidden());
  m_tray.SetEnding(*this);
}

void App::RunStartup() {
  m_model.storageRoot = ChooseStorageRoot(m_ports.files);
  m_settings.LoadAndApply();
  // After the monitor commands, whose refresh may still show the counters empty.
  m_interception.StartCounting();
  m_leftovers.StartCounting();
  if (NeedsElevation() && m_settings.ElevateAtStartup()) return;
  m_tray.RefreshIcon();
  PrepareStorage();
  m_leftovers.RunResidualPass();
  RefreshStatusPanel();
  if (!EnsureSingleInstance()) {
    m_ports.self.Exit();
    return;
  }
  m_settings.StartHoldBack();
  ApplyStartMode();
}

void App::OnTimer(TimerId timer) {
  switch (timer) {
    case TimerId::弹窗拦截监控:
      m_interception.RunInterceptionPass();
      m_hits.OnTick();
      return;
    case TimerId::软件进程监控:
      m_leftovers.RunResidualPass();
      m_hits.OnTick();
      return;
    case TimerId::刷新检测图标:
      m_tray.RefreshIcon();
      m_subscriptions.Tick();
      m_hits.OnTick();  // the one timer that always runs: hits are written with both monitors paused too
      return;
    case TimerId::即时拦截: m_interception.OnInstantTimer(); return;
    case TimerId::强制关闭: m_interception.OnForceCloseTimer(); return;
  }
}

void App::OnWindowEvent(WindowHandle window) { m_interception.OnForeignWindowEvent(window); }

void App::OnTaskbarCreated() { m_tray.OnTaskbarCreated(); }

void App::OnTrayEvent(TrayEvent event) { m_tray.HandleEvent(event); }

void App::OnShowRequest() { m_ports.view.ShowInFront(); }

void App::OnTutorialButton(int button) {
  m_tutorials.Open(ProgramFolder(),
                   button == 1 ? TutorialPage::PopupInterception : TutorialPage::LeftoverProcesses);
}

bool App::OnCloseRequest() { return m_tray.HandleCloseRequest(); }

// Nothing told or counted is lost on a normal exit: the lines of an event's turn, then the
// hits waiting for their write, then the record of hidden windows.
void App::OnEnding() {
  m_ports.holdBack.SetHoldBack(false);
  m_interception.TellDeferred();
  m_hits.WriteNow();
  // The windows stay as they are (hidden ones hidden: the user wanted them so); the record
  // lets the next start give them back.
  m_interception.Hidden().SaveIfChanged();
}

void App::OnFilesDropped(const std::vector<std::string>& paths) { m_rulePacks.ImportDroppedFiles(paths); }

std::string App::ProgramFolder() const {
  const std::string path = m_ports.self.ExecutablePath();
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void App::OnCheckBoxClicked(CheckBoxId box) { m_settings.OnBoxClicked(box); }

void App::OpenSubscriptionWindow() {
  SubscriptionWindowCommands commands(m_subscriptions);
  m_ports.subscriptionWindows.RunSubscriptionWindow(commands);
}

void App::OnListRightClick(ListId list) {
  switch (list) {
    case ListId::弹窗拦截列表: m_popupList.ShowMenu(); return;
    case ListId::进程列表: m_processList.ShowProcessRuleMenu(); return;
    case ListId::程序终结列表: m_processList.ShowResidualMenu(); return;
  }
}

TableModel& App::Table(ListId list) {
  switch (list) {
    case ListId::弹窗拦截列表: return m_model.弹窗拦截列表;
    case ListId::进程列表: return m_model.进程列表;
    case ListId::程序终结列表: break;
  }
  return m_model.程序终结列表;
}

void App::OnListDoubleClick(ListId list) {
  if (list == ListId::弹窗拦截列表) m_popupList.OnDoubleClick();
  if (list == ListId::进程列表) m_processList.OnProcessRuleDoubleClick();
}

void App::OnListCellClick(ListId list, int row, std::size_t column) {
  if (list == ListId::弹窗拦截列表 && column == kPopupEnabledColumn) m_popupList.SwitchRuleAt(row);
  if (list == ListId::进程列表 && column == kProcessEnabledColumn) m_processList.SwitchProcessRuleAt(row);
}

// The two rule lists sort by the clicked column; the residual list is rebuilt in its
// rules' order on every pass, so a sort would not last there.
void App::OnListHeaderClick(ListId list, std::size_t column) {
  if (list == ListId::程序终结列表) return;
  Table(list).SortBy(column);
  m_ports.view.ListChanged(list);
}

bool App::NeedsElevation() const {
  return m_ports.view.IsChecked(CheckBoxId::强力拦截_选择框) && !m_ports.self.IsUserAdmin();
}

void App::PrepareStorage() {
  FileSystem& files = m_ports.files;
  if (!files.IsDirectory(ConfigPath(text::kConfigOuterFolder))) {
    files.MakePrivateDirectory(ConfigPath(text::kConfigOuterFolder));
    files.MakePrivateDirectory(ConfigPath(text::kConfigFolder));
  } else if (!files.IsDirectory(ConfigPath(text::kConfigFolder))) {
    files.MakePrivateDirectory(ConfigPath(text::kConfigFolder));
  }
  // Where the uninstaller will look: the folder this start uses, not one it must guess.
  if (files.IsDirectory(ConfigPath(text::kConfigFolder)))
    m_ports.settingsFile.RecordFolder(ConfigPath(text::kConfigFolder));

  const std::string database = ConfigPath(text::kDatabaseFile);
  if (!files.FileExists(database) && !RuleDatabase::CreateDatabaseFile(database)) {
    m_ports.dialogs.ShowWarning(text::kCreateDatabaseFailed);
    return;
  }
  // An earlier version left a Jet database here: its rules move into a new one first.
  const TakeOverResult takeOver = TakeOverJetDatabase(database);
  if (takeOver.outcome == TakeOverOutcome::kTakenOver) AppendLogLine(TakeOverLogLine(takeOver));
  if (!m_model.数据库连接1.ConnectDatabase(database)) {
    m_ports.dialogs.ShowWarning(text::kConnectDatabaseFailed);
    return;
  }
  // The lists' rules act from their stored copies at once; fetches start at the next tick.
  if (m_subscriptions.Load(ConfigPath(text::kConfigFolder)))
    m_subscriptions.ApplyPolicy(m_ports.subscriptionPolicy.PolicyAddresses());
  LoadPopupRules();
  LoadProcessRules();
  // What the rules hid before this start (an exit, a crash) is offered again, and what the
  // user took back stays given back; after the rules, so a deleted rule's part is dropped.
  m_interception.Hidden().Attach(m_model.store, m_model.popupRules);
  ReportTargetlessRules();
}

// Such rules come only from outside the editor (a database written elsewhere): they stay
// listed so the user can fix or delete them, and the log says once why they never act.
void App::ReportTargetlessRules() {
  const std::size_t count = CountTargetlessRules(m_model.popupRules);
  if (count != 0) AppendLogLine(text::kLogTargetlessRules + std::to_string(count) + text::kLogTargetlessRulesEnd);
}

// False in a second instance, which must end. An event that cannot be made for another
// reason marks nothing: the program runs rather than refusing to start at all.
bool App::EnsureSingleInstance() {
  if (m_ports.instance.Claim(text::kInstanceEventName) != InstanceClaim::kAnotherRuns) return true;
  // Started without arguments, as from a shortcut: the user wants the window, and the
  // running instance, often hidden in the tray, shows it. Asked directly, so no search
  // waits for a visible window that a hidden instance never has.
  if (SplitArguments(m_ports.self.CommandLine()).empty() && m_ports.instance.AskRunningInstanceToShow()) return false;
  ActivateRunningInstance();
  return false;
}

// A running instance hidden in the tray has no visible window, so the wait lasts its whole
// limit: short enough that the second start ends promptly, long enough for a busy one.
constexpr int kRunningInstanceWindowLimitMs = 1500;

void App::ActivateRunningInstance() {
  const std::string exeName(FileNameOfPath(m_ports.self.ExecutablePath()));
  const WindowWaitPorts wait{.lookup = m_ports.windowLookup,
                             .inspection = m_ports.windowInspection,
                             .events = m_ports.eventLoop,
                             .clock = m_ports.clock};
  // The first process of our name in the snapshot may be this new one.
  const WindowHandle window = FindProcessWindow(m_ports.processes, wait, exeName, kRunningInstanceWindowLimitMs,
                                                m_ports.self.ProcessId());
  ActivateWindow(m_ports.windowActions, window);
}

void App::ApplyStartMode() {
  m_ports.view.SetVisible(SplitArguments(m_ports.self.CommandLine()).empty());
}

void App::LoadPopupRules() {
  // A select that fails (a damaged file without the table) leaves no stale rules.
  std::vector<PopupRule> rules = m_model.store.LoadPopupRules().value_or(std::vector<PopupRule>{});
  // The lists' rules after the user's own: where both find a window, the user's acts first.
  for (PopupRule& listed : m_subscriptions.ActingRules()) {
    listed.record = ListedRecordOfSubscribed(listed.record);
    rules.push_back(std::move(listed));
  }
  m_model.popupRules.Replace(std::move(rules));
  ShowPopupRules(m_model.popupRules, m_ports.versions, m_model.弹窗拦截列表, &m_ports.files);
  m_ports.view.ListChanged(ListId::弹窗拦截列表);
  RefreshStatusPanel();
}

void App::LoadProcessRules() {
  m_model.processRules.Replace(m_model.store.LoadProcessRules().value_or(std::vector<ProcessRule>{}));
  ShowProcessRules(m_model.processRules, m_model.进程列表);
  m_ports.view.ListChanged(ListId::进程列表);
  RefreshStatusPanel();
}

void App::AppendLogLine(const std::string& message) {
  const Clock& clock = m_ports.clock;
  m_ports.view.AppendLogText(LogLineText(FormatLogTime(clock.Now(), clock.Uses24HourClock()), message));
}

StatusValues App::StatusNow() const {
  return {.interception = m_interception.State(),
          .popupRules = m_model.弹窗拦截列表.RowCount(),
          .interceptionCount = m_interception.InterceptionCount(),
          .monitoring = m_leftovers.State(),
          .processRules = m_model.进程列表.RowCount(),
          .residualRows = m_model.程序终结列表.RowCount(),
          .closeCount = m_leftovers.CloseCount()};
}

void App::RefreshStatusPanel() {
  m_shownPanes = StatusPaneTexts(StatusNow());
  for (int i = 0; i < kStatusPaneCount; ++i) m_ports.view.SetStatusPane(i, m_shownPanes[i]);
  m_tray.UpdateTip();
}

void App::RefreshStatusPanelIfStale() {
  if (StatusPaneTexts(StatusNow()) != m_shownPanes) RefreshStatusPanel();
}

}  // namespace vantrel
