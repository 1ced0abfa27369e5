#pragma once
// The program's commands over the main window's model and the ports.
#include <array>
#include <string>
#include <vector>

#include "app/main_model.h"
#include "app/status_panel.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/editor_windows.h"
#include "platform/event_loop.h"
#include "platform/file_dialogs.h"
#include "platform/file_system.h"
#include "platform/icon_pictures.h"
#include "platform/instance_marker.h"
#include "platform/main_view.h"
#include "platform/main_window_events.h"
#include "platform/own_process.h"
#include "platform/pointer_windows.h"
#include "platform/popup_menu.h"
#include "platform/process_ports.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/timers.h"
#include "platform/tray_ports.h"
#include "platform/version_info.h"
#include "platform/window_ports.h"

namespace vantrel {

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
};

class App : public MainWindowEvents {
 public:
  explicit App(AppPorts ports) : m_ports(ports) {}

  MainModel& Model() { return m_model; }
  const MainModel& Model() const { return m_model; }
  const AppPorts& Ports() const { return m_ports; }

  // MainWindowEvents: start-up runs as the main window's created-event handler.
  void RunStartup() override;
  void OnTimer(TimerId timer) override;
  void OnCheckBoxClicked(CheckBoxId box) override;
  void OnListRightClick(ListId list) override;
  void OnListDoubleClick(ListId list) override;
  void OnTrayEvent(TrayEvent event) override;
  // The tray callback's kind as a number (1 to 3); any other number is ignored.
  void OnTrayEvent(int kind);
  void OnWindowEvent() override;
  void OnTaskbarCreated() override;
  void OnTutorialButton(int button) override;
  bool OnCloseRequest() override;
  void OnFilesDropped(const std::vector<std::string>& paths) override;
  TableModel& Table(ListId list) override;

  void LoadPopupRules();
  void LoadProcessRules();
  void AppendLogLine(const std::string& message);
  void RefreshStatusPanel();
  // Refreshes only when a pane would read differently from what it shows: a pass that
  // changed a count must not leave the bar contradicting the lists.
  void RefreshStatusPanelIfStale();

  std::string ConfigPath(const char* relative) const { return m_model.storageRoot + relative; }
  // The folder of the running executable, with its trailing backslash.
  std::string ProgramFolder() const;

 private:
  bool NeedsElevation() const;
  void PrepareStorage();
  bool EnsureSingleInstance();
  void ActivateRunningInstance();
  void ApplyStartMode();

  AppPorts m_ports;
  MainModel m_model;
  std::array<std::string, kStatusPaneCount> m_shownPanes;  // as last written
};

}  // namespace vantrel
