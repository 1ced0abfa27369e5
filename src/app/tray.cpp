#include "app/tray.h"

#include <vector>

#include "app/texts.h"
#include "platform/sweep_grid.h"

namespace vantrel {

std::string TrayTipText(InterceptionState popups, MonitoringState processes) {
  if (popups == InterceptionState::kUnset && processes == MonitoringState::kUnset) return text::kTrayTip;
  return std::string(text::kTrayTipHead) + StateText(popups) + text::kTrayTipProcess + StateText(processes);
}

void Tray::UpdateTip() {
  UpdatePicture();
  std::string tip = TrayTipText(m_popupState, m_processState);
  if (tip == m_tip) return;
  m_tip = std::move(tip);
  m_ports.trayIcon.SetTip(m_tip);
}

// Paused at a glance: a stopped monitor greys the icon, whichever command stopped it.
void Tray::UpdatePicture() {
  const bool paused =
      m_popupState == InterceptionState::kStopped || m_processState == MonitoringState::kNotMonitoring;
  if (paused == m_paused) return;
  m_paused = paused;
  m_ports.trayIcon.SetPaused(paused);
}

void Tray::ShowMenu() {
  using C = TrayCommand;
  static constexpr C kCommands[] = {C::kShowMainWindow,    C{}, C::kAddPopupRule, C::kAddProcessRule, C{},
                                    C::kPauseInterception, C::kResumeInterception, C::kRestoreHidden, C{},
                                    C::kPauseMonitoring,   C::kResumeMonitoring, C{}, C::kExit};
  static_assert(std::size(kCommands) == std::size(text::kTrayMenu));
  // The item that would change nothing is greyed, so the menu shows what runs.
  const auto enabled = [this](C command) {
    switch (command) {
      case C::kPauseInterception: return m_popupState != InterceptionState::kStopped;
      case C::kResumeInterception: return m_popupState != InterceptionState::kIntercepting;
      case C::kPauseMonitoring: return m_processState != MonitoringState::kNotMonitoring;
      case C::kResumeMonitoring: return m_processState != MonitoringState::kMonitoring;
      default: return true;
    }
  };
  std::vector<MenuItem> items;
  std::vector<HiddenWindow> listed;  // the submenu's windows, as the menu was opened
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    if (*text::kTrayMenu[i] == '\0') items.push_back(MenuSeparator());
    else if (kCommands[i] == C::kRestoreHidden) items.push_back(HiddenWindowsItem(text::kTrayMenu[i], listed));
    else items.push_back({text::kTrayMenu[i], static_cast<int>(kCommands[i]), enabled(kCommands[i])});
  }
  const int chosen = m_ports.menus.ShowMenu(items, MenuPlacement::TrayStyle);
  if (chosen >= kFirstHiddenWindowCommand) {
    const std::size_t at = static_cast<std::size_t>(chosen - kFirstHiddenWindowCommand);
    // Passes run while the menu is open: a window that died or was replaced meanwhile is
    // not shown; Restore checks it is still the one listed.
    if (m_hidden && at < listed.size()) m_hidden->Restore(listed[at]);
    return;
  }
  if (chosen != kMenuDismissed) Run(static_cast<TrayCommand>(chosen));
}

// "恢复隐藏窗口" and its submenu: the living hidden windows, newest first and at most
// twenty, a separator and "全部恢复"; with none, one greyed entry that says so, so the
// user sees why there is nothing to choose.
MenuItem Tray::HiddenWindowsItem(const char* text, std::vector<HiddenWindow>& listed) {
  MenuItem item{text, static_cast<int>(TrayCommand::kRestoreHidden)};
  if (m_hidden) listed = m_hidden->List(kHiddenWindowsShown);
  if (listed.empty()) {
    item.children.push_back({text::kNoHiddenWindows, static_cast<int>(TrayCommand::kNoHiddenWindows), false});
    return item;
  }
  for (std::size_t i = 0; i < listed.size(); ++i)
    item.children.push_back({HiddenWindowLabel(listed[i]), kFirstHiddenWindowCommand + static_cast<int>(i)});
  item.children.push_back(MenuSeparator());
  item.children.push_back({text::kRestoreAllHidden, static_cast<int>(TrayCommand::kRestoreAllHidden)});
  return item;
}

void Tray::Run(TrayCommand command) {
  switch (command) {
    case TrayCommand::kAddPopupRule: m_adding.AddPopupRuleFromTray(); return;
    case TrayCommand::kAddProcessRule: m_adding.AddProcessRuleFromTray(); return;
    case TrayCommand::kPauseInterception: m_interception.PauseInterception(); break;
    case TrayCommand::kResumeInterception: m_interception.ResumeInterception(); break;
    case TrayCommand::kPauseMonitoring: m_leftovers.PauseProcessMonitoring(); break;
    case TrayCommand::kResumeMonitoring: m_leftovers.ResumeProcessMonitoring(); break;
    case TrayCommand::kExit: ExitProgram(); return;
    case TrayCommand::kRestoreAllHidden:
      if (m_hidden) m_hidden->RestoreAll();
      return;
    case TrayCommand::kRestoreHidden:
    case TrayCommand::kNoHiddenWindows: return;  // a submenu and a greyed entry: never chosen
    case TrayCommand::kShowMainWindow:
      m_ports.view.ShowCentred();  // as a click on the icon shows it
      m_ports.view.ShowInFront();
      return;
  }
  // The switches leave the status panel and its tip as they were; the picture shows at once.
  UpdatePicture();
}

void Tray::RefreshIcon() {
  // The commands that leave the status panel as it was (pause, resume, the residual list's
  // switches) show on the icon within this second.
  UpdatePicture();
  // The taskbar's owner, not the first "explorer.exe": that may be a file browser, whose
  // restart drops no icon, while the real shell's restart would go unnoticed. It also
  // costs one window look-up a second instead of a process snapshot.
  const std::uint32_t shell = m_ports.notificationArea.ShellProcessId();
  if (shell == m_lastShell) return;
  m_ports.trayIcon.Remove();
  // A shell that has just started may not take icons yet: the id is kept only once the
  // icon is in, so the next tick tries again instead of leaving the program without one.
  if (m_ports.trayIcon.Add()) m_lastShell = shell;
  // The sweep once per shell, not on every retry: thousands of messages a second to a
  // shell that is busy starting.
  if (shell == m_lastSweptShell) return;
  m_lastSweptShell = shell;
  SweepNotificationArea();
}

void Tray::OnTaskbarCreated() {
  m_lastShell.reset();
  RefreshIcon();
}

void Tray::SweepNotificationArea() {
  NotificationArea& area = m_ports.notificationArea;
  const std::optional<ClientSize> size = area.ToolbarSize();
  if (!size) return;
  // A shell that does not answer ends the sweep rather than freezing our window.
  for (const ScreenPoint& point : SweepGrid(size->width, size->height))
    if (!area.SendMouseMove(static_cast<int>(point.x), static_cast<int>(point.y))) return;
}

void Tray::HandleEvent(TrayEvent event) {
  if (event == TrayEvent::RightClick) {
    ShowMenu();
  } else {
    m_ports.view.ShowCentred();
  }
}

bool Tray::HandleCloseRequest() {
  if (!m_closeToTray) return true;
  m_ports.view.SetVisible(false);
  return false;
}

// At once, even from a menu opened inside a wait, a message box or an editor: returning
// through them would first finish the wait and whatever follows it.
void Tray::ExitProgram() {
  if (m_ending) m_ending->OnEnding();
  m_ports.trayIcon.Remove();
  m_ports.self.ExitNow();
}

void TutorialPages::Open(const std::string& programFolder, TutorialPage page) {
  const char* file = page == TutorialPage::PopupInterception ? text::kPopupTutorialPage : text::kProcessTutorialPage;
  // The pages beside the program when it was installed or unpacked with them; a lone
  // copy of the .exe writes the ones built into it to the temporary folder instead.
  std::string path = programFolder + text::kTutorialFolder + file;
  if (!m_ports.files.FileExists(path)) {
    const std::string unpacked = m_ports.shell.UnpackBuiltInTutorials();
    if (unpacked.empty()) {
      m_ports.dialogs.ShowMessage(text::kTutorialMissing + path);
      return;
    }
    path = unpacked + file;
  }
  // Without a browser the shell opens nothing: the user is told where the page is.
  if (!m_ports.shell.OpenDocument(path)) m_ports.dialogs.ShowMessage(text::kTutorialNotOpened + path);
}

}  // namespace vantrel
