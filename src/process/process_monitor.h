#pragma once
// The leftover-process monitor: the commands that switch it and the pass that
// 软件进程监控 runs on every tick.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "common/logic_ports.h"
#include "platform/main_view.h"
#include "platform/own_process.h"
#include "platform/process_ports.h"
#include "platform/table_model.h"
#include "platform/timers.h"
#include "process/residual_pass.h"
#include "storage/rule_hits.h"
#include "storage/rule_list.h"

namespace vantrel {

inline constexpr int kProcessStartPeriodMs = 3000;
inline constexpr int kProcessResumePeriodMs = 1000;

// The state word the status panel shows: nothing before start-up has switched it.
enum class MonitoringState { kUnset, kMonitoring, kNotMonitoring };
const char* StateText(MonitoringState state);

struct ProcessMonitorPorts {
  Timers& timers;
  Processes& processes;
  const OwnProcess& self;
  MainView& view;
  ActivityLog& log;
  StatusRefresh& status;
  RuleHitCounter& hits;  // told of every child it ends
};

// What the monitor shares with the main window: the rules it reads and the table it builds.
struct ProcessMonitorShared {
  const ProcessRules& rules;  // 进程列表
  TableModel& residual;     // 程序终结列表
};

// The commands that switch the monitor, as the settings and the tray menu give them.
class ProcessMonitoringSwitch {
 public:
  virtual ~ProcessMonitoringSwitch() = default;
  virtual void StartProcessMonitoring() = 0;
  virtual void StopProcessMonitoring() = 0;
  virtual void PauseProcessMonitoring() = 0;
  virtual void ResumeProcessMonitoring() = 0;
};

class ProcessMonitor final : public ProcessMonitoringSwitch {
 public:
  ProcessMonitor(ProcessMonitorPorts ports, ProcessMonitorShared shared) : m_ports(ports), m_shared(shared) {}

  // Each start sets the state word, then the period, then logs; each stop sets the state
  // word and logs, leaving the timer as it is (passes go on, ending nothing). None looks
  // at the current state; each refreshes the status panel, so it follows every switch.
  void StartProcessMonitoring() override { SwitchOn(kProcessStartPeriodMs); }
  void ResumeProcessMonitoring() override { SwitchOn(kProcessResumePeriodMs); }
  void OpenProcessMonitoring() { SwitchOn(kProcessResumePeriodMs); }
  void StopProcessMonitoring() override { SwitchOff(); }
  void PauseProcessMonitoring() override { SwitchOff(); }
  void CloseProcessMonitoring() { SwitchOff(); }

  // Rebuilds 程序终结列表 from 进程列表 and, while monitoring, ends each listed child that
  // runs while its main program does not: logged with the entry's label and counted in
  // the close count. The status panel shows the changes at its next refresh.
  void RunResidualPass();

  // What the status panel and the tray show: the state word, nothing before a switch, and
  // the close count, empty until start-up starts it.
  const MonitoringState& State() const { return m_state; }
  const std::optional<std::uint64_t>& CloseCount() const { return m_closeCount; }
  void StartCounting() { m_closeCount = 0; }

 private:
  void SwitchOn(int periodMs);
  void SwitchOff();

  ProcessMonitorPorts m_ports;
  ProcessMonitorShared m_shared;
  MonitoringState m_state = MonitoringState::kUnset;
  std::optional<std::uint64_t> m_closeCount;
  ImagePathCache m_imagePaths;  // of the running children, from pass to pass
  ResidualPassMemo m_memo;      // what 程序终结列表 was last built from
  // Protected or ignored children already logged, by rule record and name: a rule naming
  // explorer.exe is told once, not at every pass.
  std::set<std::string> m_noticesLogged;
};

}  // namespace vantrel
