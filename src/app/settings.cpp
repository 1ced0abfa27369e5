#include "app/settings.h"

#include "app/texts.h"
#include "platform/process_names.h"

namespace vantrel {

using text::kForceCloseKey;
using text::kPopupKey;
using text::kProcessKey;
using text::kStrongKey;
using text::kTrayKey;

std::string AutostartData(const std::string& executablePath) { return "\"" + executablePath + "\"-kqx"; }

std::string Settings::SettingsPath() const { return m_storageRoot + text::kSettingsFile; }

bool Settings::ReadFlag(const char* key) const {
  return IsOn(m_ports.settingsFile.Read(SettingsPath(), key).value_or(""));
}

// The flag follows the box; a failed write changes nothing else.
void Settings::WriteFlag(const char* key, bool& flag, bool checked) {
  flag = checked;
  m_ports.settingsFile.Write(SettingsPath(), key, FlagText(checked));
}

// A copy a standard user can change (installed for one user, or portable) starts only for
// that user: a machine-wide Run value would start, for everyone who signs in, administrators
// included, a file this one user can replace.
bool Settings::ForThisUserOnly() const { return !m_ports.self.ProgramFolderIsProtected(); }

// Written for this copy by an earlier version, which wrote the machine's key first.
bool Settings::MachineValueStartsThisCopy() const {
  const std::optional<std::string> data = m_ports.autostart.ReadValue(RunKey::kMachine);
  return data && FoldProcessName(*data) == FoldProcessName(AutostartData(m_ports.self.ExecutablePath()));
}

// Such a copy's box shows the user's own value, or a machine's value that starts this very copy.
bool Settings::AutostartValueExists() const {
  if (m_ports.autostart.ValueExists(RunKey::kUser)) return true;
  return ForThisUserOnly() ? MachineValueStartsThisCopy() : m_ports.autostart.ValueExists(RunKey::kMachine);
}

// The machine's Run key first, as an administrator has always had it; a standard user
// cannot write that one and gets the same value under the user's own key instead.
void Settings::SwitchAutostartOn() {
  const std::string data = AutostartData(m_ports.self.ExecutablePath());
  const bool userOnly = ForThisUserOnly();
  const bool machine = !userOnly && m_ports.autostart.WriteValue(RunKey::kMachine, data);
  if (machine || m_ports.autostart.WriteValue(RunKey::kUser, data)) {
    m_ports.dialogs.ShowMessage(text::kAutostartOn);
    m_ports.log.AppendLogLine(machine    ? text::kLogAutostartOn
                              : userOnly ? text::kLogAutostartOnThisUserOnly
                                         : text::kLogAutostartOnForUser);
  } else {
    m_ports.view.SetChecked(CheckBoxId::是否自启, false);
    m_ports.dialogs.ShowMessage(text::kAutostartOnFailed);
    m_ports.log.AppendLogLine(text::kLogAutostartOnFailed);
  }
}

// Whichever value exists goes; the box stays ticked while either remains. A copy for one user
// leaves alone a machine's value that starts another copy.
void Settings::SwitchAutostartOff() {
  const bool machineIsOurs = !ForThisUserOnly() || MachineValueStartsThisCopy();
  const bool machine = machineIsOurs && m_ports.autostart.DeleteValue(RunKey::kMachine);
  const bool user = m_ports.autostart.DeleteValue(RunKey::kUser);
  const bool remains = AutostartValueExists();
  if ((machine || user) && !remains) {
    m_ports.dialogs.ShowMessage(text::kAutostartOff);
    m_ports.log.AppendLogLine(user && !machine ? text::kLogAutostartOffForUser : text::kLogAutostartOff);
  } else if (remains) {
    m_ports.log.AppendLogLine(text::kLogAutostartOffFailed);
    m_ports.view.SetChecked(CheckBoxId::是否自启, true);
    m_ports.dialogs.ShowMessage(text::kAutostartOffFailed);
  } else {
    // Already gone (removed by hand): what the user asked for holds.
    m_ports.log.AppendLogLine(text::kLogAutostartOff);
    m_ports.dialogs.ShowMessage(text::kAutostartOff);
  }
}

void Settings::LoadAndApply() {
  MainView& view = m_ports.view;
  view.SetChecked(CheckBoxId::是否自启, AutostartValueExists());

  m_flags.托盘事件 = ReadFlag(kTrayKey);
  m_flags.弹窗拦截 = ReadFlag(kPopupKey);
  m_flags.进程终结 = ReadFlag(kProcessKey);
  m_flags.强力拦截 = ReadFlag(kStrongKey);
  m_flags.强制关闭 = ReadFlag(kForceCloseKey);

  if (m_flags.托盘事件) view.SetChecked(CheckBoxId::是否到托盘, true);
  if (m_flags.弹窗拦截) {
    view.SetChecked(CheckBoxId::弹窗拦截_选择框, true);
    m_interception.StartInterception();
  } else {
    m_interception.StopInterception();
  }
  if (m_flags.进程终结) {
    view.SetChecked(CheckBoxId::进程终结_选择框, true);
    m_leftovers.StartProcessMonitoring();
  } else {
    m_leftovers.StopProcessMonitoring();
  }
  if (m_flags.强力拦截) view.SetChecked(CheckBoxId::强力拦截_选择框, true);
  if (m_flags.强制关闭) view.SetChecked(CheckBoxId::强制关闭_选择框, true);

  view.SetChecked(CheckBoxId::预先拦截_选择框,
                  HoldBackOn(m_ports.settingsFile.Read(SettingsPath(), text::kHoldBackKey)));
}

// Only once start-up knows this is the one running copy: the rules the hook reads are
// shared by every program of the desktop, and a second start that ends at once must not
// take them over from the first.
void Settings::StartHoldBack() {
  if (m_ports.view.IsChecked(CheckBoxId::预先拦截_选择框)) ApplyHoldBack(true, false);
}

// The box stays as the user left it: the setting holds for the next start (an installation
// for all users reads the same file), and a hook that could not be set is said once in the
// log. An elevated copy a standard user can change never loads its library; a click on the
// box is answered in a message as well, as strong interception answers it.
void Settings::ApplyHoldBack(bool on, bool clicked) {
  const HoldBackOutcome outcome =
      on && !HookLibraryMayLoad(m_ports.self) ? HoldBackOutcome::kNeedsAllUsers : m_ports.holdBack.SetHoldBack(on);
  switch (outcome) {
    case HoldBackOutcome::kDone: return;
    case HoldBackOutcome::kNotSet: m_ports.log.AppendLogLine(text::kLogHoldBackFailed); return;
    case HoldBackOutcome::kBlockTaken: m_ports.log.AppendLogLine(text::kLogHoldBackBlockTaken); return;
    case HoldBackOutcome::kNeedsAllUsers:
      m_ports.log.AppendLogLine(text::kLogHoldBackNeedsAllUsers);
      if (clicked) m_ports.dialogs.ShowMessage(text::kHoldBackNeedsAllUsers);
      return;
  }
}

void Settings::OnBoxClicked(CheckBoxId box) {
  const bool checked = m_ports.view.IsChecked(box);
  switch (box) {
    case CheckBoxId::是否自启:
      checked ? SwitchAutostartOn() : SwitchAutostartOff();
      return;
    case CheckBoxId::是否到托盘:
      WriteFlag(kTrayKey, m_flags.托盘事件, checked);
      return;
    case CheckBoxId::弹窗拦截_选择框:
      WriteFlag(kPopupKey, m_flags.弹窗拦截, checked);
      return;
    case CheckBoxId::进程终结_选择框:
      WriteFlag(kProcessKey, m_flags.进程终结, checked);
      return;
    case CheckBoxId::强制关闭_选择框:
      WriteFlag(kForceCloseKey, m_flags.强制关闭, checked);
      return;
    case CheckBoxId::预先拦截_选择框:
      m_ports.settingsFile.Write(SettingsPath(), text::kHoldBackKey, FlagText(checked));
      ApplyHoldBack(checked, true);
      return;
    case CheckBoxId::强力拦截_选择框:
      WriteFlag(kStrongKey, m_flags.强力拦截, checked);
      // Clearing the box keeps the rights the process already has.
      if (checked && !m_ports.self.IsUserAdmin()) {
        if (!m_ports.self.ProgramFolderIsProtected()) {
          m_ports.log.AppendLogLine(text::kLogStrongNeedsAllUsers);
          m_ports.dialogs.ShowMessage(text::kStrongNeedsAllUsers);
          return;
        }
        const bool wasVisible = m_ports.view.IsVisible();
        if (!RelaunchElevatedOrGoOn()) m_ports.view.SetVisible(wasVisible);
      }
      return;
  }
}

bool Settings::ElevateAtStartup() {
  if (!m_ports.self.ProgramFolderIsProtected()) {
    m_ports.log.AppendLogLine(text::kLogStrongNeedsAllUsers);
    return false;
  }
  return RelaunchElevatedOrGoOn();
}

bool Settings::RelaunchElevatedOrGoOn() {
  m_ports.view.SetVisible(false);
  if (m_ports.self.RelaunchElevated()) {
    m_ports.self.Exit();
    return true;
  }
  m_ports.log.AppendLogLine(text::kLogElevationRefused);
  m_ports.dialogs.ShowMessage(text::kElevationRefused);
  return false;
}

}  // namespace vantrel
