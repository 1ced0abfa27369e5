#pragma once
// The program's commands over the main window's model and the ports.
#include <array>
#include <string>

#include "app/main_model.h"
#include "app/status_panel.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/editor_windows.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/icon_pictures.h"
#include "platform/instance_marker.h"
#include "platform/main_view.h"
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
};

class App {
 public:
  explicit App(AppPorts ports) : m_ports(ports) {}

  MainModel& Model() { return m_model; }
  const MainModel& Model() const { return m_model; }
  const AppPorts& Ports() const { return m_ports; }

  // The created-event handler of the main window. Returns early when the process ends
  // (elevated relaunch, second instance).
  void RunStartup();
  // Events of the main window's controls, decoded by the Win32 side.
  void OnTimer(TimerId timer);
  void OnCheckBoxClicked(CheckBoxId box);
  void OnListRightClick(ListId list);
  void OnListDoubleClick(ListId list);
  void OnTrayEvent(int kind);
  // Another program's top-level window was created, shown or renamed.
  void OnWindowEvent();
  void OnTaskbarCreated();
  void OnTutorialButton(int button);
  bool OnCloseRequest();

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
