#include "app/tray.h"

#include "app/app.h"
#include "app/settings.h"
#include "app/texts.h"
#include "platform/sweep_grid.h"
#include "popup/popup_list_commands.h"
#include "popup/popup_monitor.h"
#include "process/process_monitor.h"
#include "process/process_rule_editor.h"

namespace vantrel {

namespace {

void ShowTrayMenu(App& app) {
  const int chosen = app.Ports().menus.ShowMenu(
      {{"拦截弹窗-添加"}, {"残留进程-添加"}, {""}, {"暂停拦截-弹窗"}, {"继续拦截-弹窗"}, {""}, {"暂停监控-进程"},
       {"继续监控-进程"}, {""}, {"退出Vantrel"}},
      MenuPlacement::TrayStyle);
  switch (chosen) {
    case 0: AddPopupRuleFromTray(app); break;
    case 1: AddProcessRuleFromTray(app); break;
    case 3: PauseInterception(app); break;
    case 4: ResumeInterception(app); break;
    case 6: PauseProcessMonitoring(app); break;
    case 7: ResumeProcessMonitoring(app); break;
    case 9: ExitProgram(app); break;
    default: break;
  }
}

}  // namespace

void RefreshTrayIcon(App& app) {
  const AppPorts& ports = app.Ports();
  // The taskbar's owner, not the first "explorer.exe": that may be a file browser, whose
  // restart drops no icon, while the real shell's restart would go unnoticed. It also
  // costs one window look-up a second instead of a process snapshot.
  const std::string shell = std::to_string(ports.notificationArea.ShellProcessId());
  MainModel& model = app.Model();
  if (shell == model.lastShellProcessId) return;
  ports.trayIcon.Remove();
  // A shell that has just started may not take icons yet: the id is kept only once the
  // icon is in, so the next tick tries again instead of leaving the program without one.
  if (ports.trayIcon.Add()) model.lastShellProcessId = shell;
  // The sweep once per shell, not on every retry: thousands of messages a second to a
  // shell that is busy starting.
  if (shell == model.lastSweptShellProcessId) return;
  model.lastSweptShellProcessId = shell;
  SweepNotificationArea(app);
}

void OnTaskbarCreated(App& app) {
  app.Model().lastShellProcessId.clear();
  RefreshTrayIcon(app);
}

void SweepNotificationArea(App& app) {
  NotificationArea& area = app.Ports().notificationArea;
  const std::optional<ClientSize> size = area.ToolbarSize();
  if (!size) return;
  // A shell that does not answer ends the sweep rather than freezing our window.
  for (const ScreenPoint& point : SweepGrid(size->width, size->height))
    if (!area.SendMouseMove(static_cast<int>(point.x), static_cast<int>(point.y))) return;
}

void HandleTrayEvent(App& app, TrayEvent event) {
  if (event == TrayEvent::RightClick) {
    ShowTrayMenu(app);
  } else {
    app.Ports().view.ShowCentred();
  }
}

bool HandleCloseRequest(App& app) {
  if (!IsOn(app.Model().settings.托盘事件)) return true;
  app.Ports().view.SetVisible(false);
  return false;
}

// At once, even from a menu opened inside a wait, a message box or an editor: returning
// through them would first finish the wait and whatever follows it.
void ExitProgram(App& app) {
  app.Ports().trayIcon.Remove();
  app.Ports().self.ExitNow();
}

void OpenTutorialPage(App& app, TutorialPage page) {
  const AppPorts& ports = app.Ports();
  const char* file = page == TutorialPage::PopupInterception ? "拦截弹窗教程.html" : "残留进程教程.html";
  // The pages beside the program when it was installed or unpacked with them; a lone
  // copy of the .exe writes the ones built into it to the temporary folder instead.
  std::string path = app.ProgramFolder() + "tutorials\\" + file;
  if (!ports.files.FileExists(path)) {
    const std::string unpacked = ports.shell.UnpackBuiltInTutorials();
    if (unpacked.empty()) {
      ports.dialogs.ShowMessage(text::kTutorialMissing + path);
      return;
    }
    path = unpacked + file;
  }
  // Without a browser the shell opens nothing: the user is told where the page is.
  if (!ports.shell.OpenDocument(path)) ports.dialogs.ShowMessage(text::kTutorialNotOpened + path);
}

}  // namespace vantrel
