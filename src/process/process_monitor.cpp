#include "process/process_monitor.h"

#include <algorithm>

#include "platform/name_checks.h"
#include "platform/process_names.h"
#include "process/process_texts.h"

namespace vantrel {

const char* StateText(MonitoringState state) {
  switch (state) {
    case MonitoringState::kMonitoring: return text::kProcessMonitoring;
    case MonitoringState::kNotMonitoring: return text::kProcessNotMonitoring;
    case MonitoringState::kUnset: break;
  }
  return "";
}

void ProcessMonitor::SwitchOn(int periodMs) {
  m_state = MonitoringState::kMonitoring;
  m_ports.timers.SetPeriod(TimerId::软件进程监控, periodMs);
  m_ports.log.AppendLogLine(text::kLogProcessMonitoringOn);
  m_ports.status.RefreshStatusPanel();
}

void ProcessMonitor::SwitchOff() {
  m_state = MonitoringState::kNotMonitoring;
  m_ports.log.AppendLogLine(text::kLogProcessMonitoringOff);
  m_ports.status.RefreshStatusPanel();
}

namespace {

// The selected row after a rebuild: the row of the same main program and child, so that a
// rule deleted or added meanwhile cannot move the choice onto another child; none when it
// is gone. The same position is kept while it still holds that pair (a child listed twice).
int FollowSelection(const TableModel& residual, int before, const std::string& child, const std::string& main) {
  auto holds = [&](std::size_t row) {
    return residual.Cell(row, kChildNameColumn) == child && residual.Cell(row, kResidualMainNameColumn) == main;
  };
  if (before < 0) return -1;
  if (holds(static_cast<std::size_t>(before))) return before;
  for (std::size_t row = 0; row < residual.RowCount(); ++row)
    if (holds(row)) return static_cast<int>(row);
  return -1;
}

}  // namespace

void ProcessMonitor::RunResidualPass() {
  const ProcessRules& rules = m_shared.rules;
  TableModel& residual = m_shared.residual;
  // The rows are rebuilt every pass; the user's selection follows its row instead of
  // vanishing every period, so a menu command then reads what was chosen.
  const int selection = residual.Selection();
  const std::string selectedChild = residual.Cell(static_cast<std::size_t>(selection), kChildNameColumn);
  const std::string selectedMain = residual.Cell(static_cast<std::size_t>(selection), kResidualMainNameColumn);
  ProcessTable processes(m_ports.processes, m_ports.self.ProcessId(), &m_imagePaths);
  const bool monitoring = m_state == MonitoringState::kMonitoring;
  ResidualPassMemo& memo = m_memo;
  if (memo.valid && memo.rulesRevision == rules.Revision() && memo.monitoring == monitoring &&
      memo.tableRevision == residual.Revision() && memo.processes == processes.Entries())
    return;  // the table it would build is the one shown
  // Once per rule and name: the same rule meets the same process at every pass.
  const auto logOnce = [&](const char* message, const ProcessRule& rule, const std::string& childName) {
    const std::string key = std::to_string(rule.record) + '\n' + message + FoldProcessName(childName);
    if (m_noticesLogged.insert(key).second) m_ports.log.AppendLogLine(message + ShownText(childName));
  };
  bool acted = false;
  BuildResidualTable(
      rules.All(), residual, processes, monitoring,
      [&](const ProcessRule& rule, const std::string& residentName) {
        acted = true;
        m_closeCount = m_closeCount.value_or(0) + 1;
        m_ports.log.AppendLogLine(text::kLogChildEnded + residentName);
        m_ports.hits.ProcessRuleHit(rule.record);
      },
      [&](const ProcessRule& rule, const std::string& childName) { logOnce(text::kLogProtectedSpared, rule, childName); },
      [&](const ProcessRule& rule, const std::string& childName) {
        logOnce(text::kLogChildNameIgnored, rule, childName);
      },
      [&](const ProcessRule& rule, const std::string& childName) {
        logOnce(text::kLogChildPathUnreadable, rule, childName);
      });
  residual.Select(FollowSelection(residual, selection, selectedChild, selectedMain));
  m_ports.view.ListChanged(ListId::程序终结列表);
  m_ports.status.RefreshStatusPanelIfStale();
  // Processes known by id alone (no creation time) may have been replaced under their ids.
  const bool known = std::all_of(processes.Entries().begin(), processes.Entries().end(),
                                 [](const ProcessEntry& entry) { return entry.creationTime != 0; });
  memo.valid = !acted && processes.EveryPathRead() && known && !processes.Entries().empty();
  memo.rulesRevision = rules.Revision();
  memo.tableRevision = residual.Revision();
  memo.monitoring = monitoring;
  memo.processes = processes.Entries();
}

}  // namespace vantrel
