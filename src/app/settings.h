#pragma once
// The five settings flags in the settings file, the autostart value, and the check boxes
// of "设置中心" that write them the moment they are clicked.
#include <optional>
#include <string>

#include "app/texts.h"
#include "common/logic_ports.h"
#include "platform/dialogs.h"
#include "platform/hold_back.h"
#include "platform/main_view.h"
#include "platform/own_process.h"
#include "platform/settings_store.h"
#include "popup/popup_monitor.h"
#include "process/process_monitor.h"

namespace vantrel {

// The five flags of the settings file. Every text but "假" counts as on, so a missing
// file, key or value means on.
struct AppSettings {
  bool 托盘事件 = true, 弹窗拦截 = true, 进程终结 = true, 强力拦截 = true, 强制关闭 = true;
};

// How the settings file reads a flag, and writes one: every text but "假" counts as on,
// so a missing file, key or value means on.
inline bool IsOn(const std::string& flag) { return flag != text::kFlagOff; }
inline const char* FlagText(bool on) { return on ? text::kFlagOn : text::kFlagOff; }

// The hook setting is the one flag that is off when missing: it runs code inside other
// programs, which a user turns on knowingly.
inline bool HoldBackOn(const std::optional<std::string>& flag) { return flag == text::kFlagOn; }

// The Run value's data: the executable's full path in quotes, the switch right after it.
std::string AutostartData(const std::string& executablePath);

struct SettingsPorts {
  MainView& view;
  SettingsFile& settingsFile;
  AutostartRegistry& autostart;
  OwnProcess& self;
  Dialogs& dialogs;
  ActivityLog& log;
  HoldBackSwitch& holdBack;
};

class Settings {
 public:
  // `storageRoot` is read at each use: start-up chooses it first.
  Settings(SettingsPorts ports, const std::string& storageRoot, InterceptionSwitch& interception,
           ProcessMonitoringSwitch& leftovers)
      : m_ports(ports), m_storageRoot(storageRoot), m_interception(interception), m_leftovers(leftovers) {}

  // The flags as read at start-up and written by the boxes since; all on before start-up.
  // Features that follow a flag keep a reference to it.
  const AppSettings& Flags() const { return m_flags; }

  // Start-up: the autostart box from the registry, the five flags read and applied in order,
  // and the hook setting's box.
  void LoadAndApply();
  // The end of start-up, in the one running copy: the hook set when its box is ticked.
  void StartHoldBack();
  void OnBoxClicked(CheckBoxId box);

  // Strong interception asks for an elevated copy of the program and ends this one, but only
  // when the shell accepted: a user who cannot elevate (the prompt answered No, no
  // administrator) would otherwise lose the program at every start, for as long as the
  // setting stays on. Refused, the program runs on without elevation and says so once, in a
  // message and in the log. True when this process is to end.
  bool RelaunchElevatedOrGoOn();
  // Start-up with strong interception on and without administrator rights. A copy a standard
  // user can change is never relaunched elevated: the log says why, and the program goes on.
  // True when this process is to end.
  bool ElevateAtStartup();

 private:
  std::string SettingsPath() const;
  bool ReadFlag(const char* key) const;
  void WriteFlag(const char* key, bool& flag, bool checked);
  bool AutostartValueExists() const;
  bool ForThisUserOnly() const;
  bool MachineValueStartsThisCopy() const;
  void SwitchAutostartOn();
  void SwitchAutostartOff();
  void ApplyHoldBack(bool on, bool clicked);

  SettingsPorts m_ports;
  AppSettings m_flags;
  const std::string& m_storageRoot;
  InterceptionSwitch& m_interception;
  ProcessMonitoringSwitch& m_leftovers;
};

}  // namespace vantrel
