#include "app/settings.h"

#include "app/app.h"
#include "app/safety_texts.h"
#include "app/texts.h"
#include "popup/popup_monitor.h"
#include "process/process_monitor.h"

namespace vantrel {

namespace {

constexpr const char* kTrayKey = "托盘事件";
constexpr const char* kPopupKey = "弹窗拦截";
constexpr const char* kProcessKey = "进程终结";
constexpr const char* kStrongKey = "强力拦截";
constexpr const char* kForceCloseKey = "强制关闭";

std::string SettingsPath(const App& app) { return app.ConfigPath(text::kSettingsFile); }

std::string ReadFlag(const App& app, const char* key) {
  return app.Ports().settingsFile.Read(SettingsPath(app), key).value_or("");
}

// The in-memory text follows the box; a failed write changes nothing else.
void WriteFlag(App& app, const char* key, std::string& flag, bool checked) {
  flag = checked ? kOn : kOff;
  app.Ports().settingsFile.Write(SettingsPath(app), key, flag);
}

bool AutostartValueExists(const AppPorts& ports) {
  return ports.autostart.ValueExists(RunKey::kMachine) || ports.autostart.ValueExists(RunKey::kUser);
}

// The machine's Run key first, as an administrator has always had it; a standard user
// cannot write that one and gets the same value under the user's own key instead.
void SwitchAutostartOn(App& app) {
  const AppPorts& ports = app.Ports();
  const std::string data = AutostartData(ports.self.ExecutablePath());
  const bool machine = ports.autostart.WriteValue(RunKey::kMachine, data);
  if (machine || ports.autostart.WriteValue(RunKey::kUser, data)) {
    ports.dialogs.ShowMessage("设置开机自启成功，下次开机时，软件将在后台自动运行");
    app.AppendLogLine(machine ? "     设置软件自启 成功" : text::kLogAutostartOnForUser);
  } else {
    ports.view.SetChecked(CheckBoxId::是否自启, false);
    ports.dialogs.ShowMessage("设置开机自启失败，请检查是否被安全软件拦截");
    app.AppendLogLine("     设置软件自启 失败");
  }
}

// Whichever value exists goes; the box stays ticked while either remains.
void SwitchAutostartOff(App& app) {
  const AppPorts& ports = app.Ports();
  const bool machine = ports.autostart.DeleteValue(RunKey::kMachine);
  const bool user = ports.autostart.DeleteValue(RunKey::kUser);
  const bool remains = AutostartValueExists(ports);
  if ((machine || user) && !remains) {
    ports.dialogs.ShowMessage("取消开机自启成功");
    app.AppendLogLine(user && !machine ? text::kLogAutostartOffForUser : "     取消软件自启 成功");
  } else if (remains) {
    app.AppendLogLine("     取消软件自启 失败");
    ports.view.SetChecked(CheckBoxId::是否自启, true);
    ports.dialogs.ShowMessage("取消开机自启失败，请以管理员身份运行 或 检查是否被安全软件拦截");
  } else {
    // Already gone (removed by hand): what the user asked for holds.
    app.AppendLogLine("     取消软件自启 成功");
    ports.dialogs.ShowMessage("取消开机自启成功");
  }
}

}  // namespace

std::string AutostartData(const std::string& executablePath) { return "\"" + executablePath + "\"-kqx"; }

void LoadAndApplySettings(App& app) {
  const AppPorts& ports = app.Ports();
  AppSettings& settings = app.Model().settings;
  ports.view.SetChecked(CheckBoxId::是否自启, AutostartValueExists(ports));

  settings.托盘事件 = ReadFlag(app, kTrayKey);
  settings.弹窗拦截 = ReadFlag(app, kPopupKey);
  settings.进程终结 = ReadFlag(app, kProcessKey);
  settings.强力拦截 = ReadFlag(app, kStrongKey);
  settings.强制关闭 = ReadFlag(app, kForceCloseKey);

  if (IsOn(settings.托盘事件)) ports.view.SetChecked(CheckBoxId::是否到托盘, true);
  if (IsOn(settings.弹窗拦截)) {
    ports.view.SetChecked(CheckBoxId::弹窗拦截_选择框, true);
    StartInterception(app);
  } else {
    StopInterception(app);
  }
  if (IsOn(settings.进程终结)) {
    ports.view.SetChecked(CheckBoxId::进程终结_选择框, true);
    StartProcessMonitoring(app);
  } else {
    StopProcessMonitoring(app);
  }
  if (IsOn(settings.强力拦截)) ports.view.SetChecked(CheckBoxId::强力拦截_选择框, true);
  if (IsOn(settings.强制关闭)) ports.view.SetChecked(CheckBoxId::强制关闭_选择框, true);
}

void OnSettingsBoxClicked(App& app, CheckBoxId box) {
  const AppPorts& ports = app.Ports();
  AppSettings& settings = app.Model().settings;
  const bool checked = ports.view.IsChecked(box);
  switch (box) {
    case CheckBoxId::是否自启:
      checked ? SwitchAutostartOn(app) : SwitchAutostartOff(app);
      return;
    case CheckBoxId::是否到托盘:
      WriteFlag(app, kTrayKey, settings.托盘事件, checked);
      return;
    case CheckBoxId::弹窗拦截_选择框:
      WriteFlag(app, kPopupKey, settings.弹窗拦截, checked);
      return;
    case CheckBoxId::进程终结_选择框:
      WriteFlag(app, kProcessKey, settings.进程终结, checked);
      return;
    case CheckBoxId::强制关闭_选择框:
      WriteFlag(app, kForceCloseKey, settings.强制关闭, checked);
      return;
    case CheckBoxId::强力拦截_选择框:
      WriteFlag(app, kStrongKey, settings.强力拦截, checked);
      // Clearing the box keeps the rights the process already has.
      if (checked && !ports.self.IsUserAdmin()) {
        const bool wasVisible = ports.view.IsVisible();
        if (!RelaunchElevatedOrGoOn(app)) ports.view.SetVisible(wasVisible);
      }
      return;
  }
}

bool RelaunchElevatedOrGoOn(App& app) {
  const AppPorts& ports = app.Ports();
  ports.view.SetVisible(false);
  if (ports.self.RelaunchElevated()) {
    ports.self.Exit();
    return true;
  }
  app.AppendLogLine(text::kLogElevationRefused);
  ports.dialogs.ShowMessage(text::kElevationRefused);
  return false;
}

}  // namespace vantrel
