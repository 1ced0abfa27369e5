#pragma once
// Life in the notification area: the tray icon kept in place across shell restarts, its
// clicks and menu, the close button and the exit; and the tutorial pages.
#include <cstdint>
#include <optional>
#include <string>

#include "app/texts.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/main_view.h"
#include "platform/own_process.h"
#include "platform/popup_menu.h"
#include "platform/shell.h"
#include "platform/tray_ports.h"
#include "popup/hidden_windows.h"
#include "popup/popup_monitor.h"
#include "process/process_monitor.h"

namespace vantrel {

// The tray menu's items, as their commands.
enum class TrayCommand { kAddPopupRule = 1, kAddProcessRule, kPauseInterception, kResumeInterception,
                         kPauseMonitoring, kResumeMonitoring, kExit, kShowMainWindow,
                         kRestoreHidden,     // opens the submenu of hidden windows
                         kRestoreAllHidden,  // its last item, "全部恢复"
                         kNoHiddenWindows };
// The submenu's windows, the newest first, from this command on.
inline constexpr int kFirstHiddenWindowCommand = 100;

// The icon's tip for the monitors' state words.
std::string TrayTipText(InterceptionState popups, MonitoringState processes);

// What the menu's two "add" items open: the editor for a new rule of either kind.
class TrayRuleAdding {
 public:
  virtual ~TrayRuleAdding() = default;
  virtual void AddPopupRuleFromTray() = 0;
  virtual void AddProcessRuleFromTray() = 0;
};

// What must be done before the program ends from the tray menu, which ends it at once.
class ProgramEnding {
 public:
  virtual ~ProgramEnding() = default;
  virtual void OnEnding() = 0;
};

struct TrayPorts {
  TrayIcon& trayIcon;
  NotificationArea& notificationArea;
  MainView& view;
  PopupMenus& menus;
  OwnProcess& self;
};

class Tray {
 public:
  // The state words are the ones the status panel shows.
  Tray(TrayPorts ports, const bool& closeToTray, TrayRuleAdding& adding, InterceptionSwitch& interception,
       ProcessMonitoringSwitch& leftovers, const InterceptionState& popupState, const MonitoringState& processState)
      : m_ports(ports), m_closeToTray(closeToTray), m_adding(adding), m_interception(interception),
        m_leftovers(leftovers), m_popupState(popupState), m_processState(processState) {}

  // The tip and the picture follow the state words; the icon is told only of a change.
  void UpdateTip();

  // Re-adds the icon and sweeps the notification area when the shell process changed.
  void RefreshIcon();
  // The shell announced a new taskbar: the icon goes back in at once.
  void OnTaskbarCreated();
  void HandleEvent(TrayEvent event);
  void Run(TrayCommand command);
  // True when the main window may close (and the program end).
  bool HandleCloseRequest();
  void ExitProgram();
  void SweepNotificationArea();
  // The windows the hide rules hid, which the menu offers back; without them the submenu
  // shows only its empty entry.
  void SetHiddenWindows(HiddenWindows& hidden) { m_hidden = &hidden; }
  // Told before "退出Vantrel" ends the program, so nothing kept in memory is lost.
  void SetEnding(ProgramEnding& ending) { m_ending = &ending; }

 private:
  void ShowMenu();
  void UpdatePicture();
  MenuItem HiddenWindowsItem(const char* text, std::vector<HiddenWindow>& listed);

  TrayPorts m_ports;
  const bool& m_closeToTray;
  TrayRuleAdding& m_adding;
  InterceptionSwitch& m_interception;
  ProcessMonitoringSwitch& m_leftovers;
  const InterceptionState& m_popupState;
  const MonitoringState& m_processState;
  std::string m_tip = text::kTrayTip;  // as the icon shows it
  bool m_paused = false;               // the picture the icon shows
  std::optional<std::uint32_t> m_lastShell;  // whose tray holds our icon; none before the first look
  std::optional<std::uint32_t> m_lastSweptShell;  // the shell whose notification area was last swept
  HiddenWindows* m_hidden = nullptr;
  ProgramEnding* m_ending = nullptr;
};

enum class TutorialPage { PopupInterception, LeftoverProcesses };

struct TutorialPorts {
  const FileSystem& files;
  Shell& shell;
  Dialogs& dialogs;
};

class TutorialPages {
 public:
  explicit TutorialPages(TutorialPorts ports) : m_ports(ports) {}
  // `programFolder` ends with a backslash.
  void Open(const std::string& programFolder, TutorialPage page);

 private:
  TutorialPorts m_ports;
};

}  // namespace vantrel
