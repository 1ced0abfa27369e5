#pragma once
// The main window's wiring: the features, each over the ports it calls, and the events of
// the main window dispatched to them.
#include <array>
#include <string>
#include <vector>

#include "app/main_model.h"
#include "app/rule_editors.h"
#include "app/rule_hit_recorder.h"
#include "app/rule_pack_commands.h"
#include "app/settings.h"
#include "app/status_panel.h"
#include "app/tray.h"
#include "common/logic_ports.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/editor_windows.h"
#include "platform/event_loop.h"
#include "platform/file_dialogs.h"
#include "platform/file_system.h"
#include "platform/hold_back.h"
#include "platform/icon_pictures.h"
#include "platform/instance_marker.h"
#include "platform/list_fetcher.h"
#include "platform/main_view.h"
#include "platform/main_window_events.h"
#include "platform/own_process.h"
#include "platform/pointer_windows.h"
#include "platform/popup_menu.h"
#include "platform/process_ports.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/subscription_policy.h"
#include "platform/subscription_window.h"
#include "platform/timers.h"
#include "platform/tray_ports.h"
#include "platform/version_info.h"
#include "platform/window_ports.h"
#include "popup/popup_list_commands.h"
#include "popup/popup_monitor.h"
#include "popup/window_guard.h"
#include "process/process_lists.h"
#include "process/process_monitor.h"
#include "subscriptions/list_hit_store.h"
#include "subscriptions/subscription_window_commands.h"
#include "subscriptions/subscriptions.h"

namespace vantrel {

// Every port, as the program's entry point builds them; only start-up and this wiring see
// them all.
struct AppPorts {
  MainView& view;
  Timers& timers;
  Dialogs& dialogs;
  FileSystem& files;
  Clock& clock;
  InstanceMarker& instance;
  OwnProcess& self;
  VersionInfo& versions;
  SettingsFile& settingsFile;
  AutostartRegistry& autostart;
  WindowLookup& windowLookup;
  WindowInspection& windowInspection;
  WindowActions& windowActions;
  Processes& processes;
  EventLoop& eventLoop;
  PopupMenus& menus;
  Shell& shell;
  PointerWindows& pointer;
  IconPictures& icons;
  EditorWindows& editors;
  TrayIcon& trayIcon;
  NotificationArea& notificationArea;
  FileDialogs& fileDialogs;
  HoldBackSwitch& holdBack;
  ListFetcher& listFetcher;
  const SubscriptionPolicy& subscriptionPolicy;
  SubscriptionWindows& subscriptionWindows;
};

class App final : public MainWindowEvents,
                  public ActivityLog,
                  public StatusRefresh,
                  public RuleListReload,
                  public TrayRuleAdding,
                  public ProgramEnding,
                  public ForceCloseSetting,
                  public SubscribedRulesListener,
                  public SubscriptionWindowOpener {
 public:
  explicit App(AppPorts ports);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  MainModel& Model() { return m_model; }
  const MainModel& Model() const { return m_model; }

  // The features.
  PopupMonitor& Interception() { return m_interception; }
  // Where the fetcher's answers go.
  Subscriptions& RuleSubscriptions() { return m_subscriptions; }

  // MainWindowEvents: start-up runs as the main window's created-event handler and
  // returns early when the process ends (elevated relaunch, second instance).
  void RunStartup() override;
  void OnTimer(TimerId timer) override;
  void OnCheckBoxClicked(CheckBoxId box) override;
  void OnListRightClick(ListId list) override;
  void OnListDoubleClick(ListId list) override;
  // A click on a rule's 启用 cell switches the rule off or on, as a check box would.
  void OnListCellClick(ListId list, int row, std::size_t column) override;
  void OnListHeaderClick(ListId list, std::size_t column) override;
  void OnTrayEvent(TrayEvent event) override;
  void OnWindowEvent(WindowHandle window) override;
  void OnTaskbarCreated() override;
  void OnShowRequest() override;
  void OnTutorialButton(int button) override;
  bool OnCloseRequest() override;
  // Also before "退出Vantrel" ends the process at once: the hook is taken down (the windows
  // it hid that wait on a decision given back), what an event's turn did is told, and the
  // hits waiting in memory and the record of hidden windows are written.
  void OnEnding() override;
  void OnFilesDropped(const std::vector<std::string>& paths) override;
  TableModel& Table(ListId list) override;

  void LoadPopupRules() override;
  void LoadProcessRules() override;
  void AppendLogLine(const std::string& message) override;
  void RefreshStatusPanel() override;
  // Refreshes only when a pane would read differently from what it shows: a pass that
  // changed a count must not leave the bar contradicting the lists.
  void RefreshStatusPanelIfStale() override;
  void AddPopupRuleFromTray() override { m_popupList.AddFromTray(); }
  void AddProcessRuleFromTray() override { m_processList.AddFromTray(); }
  bool ForceCloseOn() const override { return m_settings.Flags().强制关闭; }
  void SubscribedRulesChanged() override { LoadPopupRules(); }
  void OpenSubscriptionWindow() override;

  // A file of the storage folder, as the entry point reads the settings file.
  std::string ConfigPath(const char* relative) const { return m_model.storageRoot + relative; }

 private:
  // The folder of the running executable, with its trailing backslash.
  std::string ProgramFolder() const;
  RuleListPorts ListPorts(const AppPorts& p);
  bool NeedsElevation() const;
  void PrepareStorage();
  bool EnsureSingleInstance();
  void ActivateRunningInstance();
  void ApplyStartMode();
  void ReportTargetlessRules();
  StatusValues StatusNow() const;

  AppPorts m_ports;
  MainModel m_model;
  std::array<std::string, kStatusPaneCount> m_shownPanes;  // as last written
  SubscriptionStore m_subscriptionStore{m_model.数据库连接1};
  SplitRuleHitStore m_hitStore{m_model.store, m_subscriptionStore, m_model.数据库连接1};
  Subscriptions m_subscriptions;
  WindowGuard m_guard;  // before every feature that acts on windows
  RuleHitRecorder m_hits;  // before both monitors, which report to it
  PopupMonitor m_interception;
  ProcessMonitor m_leftovers;
  Settings m_settings;  // before the features that follow its flags
  RulePackCommands m_rulePacks;
  RuleEditors m_editors;
  PopupListCommands m_popupList;
  ProcessListCommands m_processList;
  Tray m_tray;
  TutorialPages m_tutorials;
};

}  // namespace vantrel
