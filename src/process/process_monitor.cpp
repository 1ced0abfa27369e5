#include "process/process_monitor.h"

#include <algorithm>

#include "app/app.h"
#include "app/status_panel.h"
#include "platform/name_checks.h"
#include "platform/process_names.h"
#include "process/process_texts.h"
#include "process/residual_pass.h"
#include "storage/rule_lists.h"

namespace vantrel {

namespace {

void SwitchOn(App& app, int periodMs) {
  app.Model().processMonitorState = text::kProcessMonitoring;
  app.Ports().timers.SetPeriod(TimerId::软件进程监控, periodMs);
  app.AppendLogLine(text::kLogProcessMonitoringOn);
}

void SwitchOff(App& app) {
  app.Model().processMonitorState = text::kProcessNotMonitoring;
  app.AppendLogLine(text::kLogProcessMonitoringOff);
}

}  // namespace

void StartProcessMonitoring(App& app) { SwitchOn(app, kProcessStartPeriodMs); }
void ResumeProcessMonitoring(App& app) { SwitchOn(app, kProcessResumePeriodMs); }
void OpenProcessMonitoring(App& app) { SwitchOn(app, kProcessResumePeriodMs); }
void StopProcessMonitoring(App& app) { SwitchOff(app); }
void PauseProcessMonitoring(App& app) { SwitchOff(app); }
void CloseProcessMonitoring(App& app) { SwitchOff(app); }

namespace {

// The selected row after a rebuild: the row of the same main program and child, so that a
// rule deleted or added meanwhile cannot move the choice onto another child; none when it
// is gone. The same position is kept while it still holds that pair (a child listed twice).
int FollowSelection(const TableModel& residual, int before, const std::string& child, const std::string& main) {
  auto holds = [&](std::size_t row) { return residual.Cell(row, 2) == child && residual.Cell(row, 3) == main; };
  if (before < 0) return -1;
  if (holds(static_cast<std::size_t>(before))) return before;
  for (std::size_t row = 0; row < residual.RowCount(); ++row)
    if (holds(row)) return static_cast<int>(row);
  return -1;
}

}  // namespace

void RunResidualPass(App& app) {
  MainModel& model = app.Model();
  const AppPorts& ports = app.Ports();
  // The rows are rebuilt every pass; the user's selection follows its row instead of
  // vanishing every period, so a menu command then reads what was chosen.
  const int selection = model.程序终结列表.Selection();
  const std::string selectedChild = model.程序终结列表.Cell(static_cast<std::size_t>(selection), 2);
  const std::string selectedMain = model.程序终结列表.Cell(static_cast<std::size_t>(selection), 3);
  ProcessTable processes(ports.processes, ports.self.ProcessId(), &model.processImagePaths);
  const bool monitoring = model.processMonitorState == text::kProcessMonitoring;
  ResidualPassMemo& memo = model.residualPassMemo;
  if (memo.valid && memo.rulesRevision == model.进程列表.Revision() && memo.monitoring == monitoring &&
      memo.tableRevision == model.程序终结列表.Revision() && memo.processes == processes.Entries())
    return;  // the table it would build is the one shown
  // Once per rule and name: the same rule meets the same process at every pass.
  const auto logOnce = [&](const char* message, std::size_t rule, const std::string& childName) {
    const std::string key = model.进程列表.Cell(rule, kProcessRecordColumn) + '\n' + message + FoldProcessName(childName);
    if (model.ruleNoticesLogged.insert(key).second) app.AppendLogLine(message + ShownText(childName));
  };
  bool acted = false;
  BuildResidualTable(
      model.进程列表, model.程序终结列表, processes, monitoring,
      [&](const std::string& residentName) {
        acted = true;
        model.closeCount = IncrementCounter(model.closeCount);
        app.AppendLogLine(text::kLogChildEnded + residentName);
      },
      [&](std::size_t rule, const std::string& childName) { logOnce(text::kLogProtectedSpared, rule, childName); },
      [&](std::size_t rule, const std::string& childName) { logOnce(text::kLogChildNameIgnored, rule, childName); });
  model.程序终结列表.Select(FollowSelection(model.程序终结列表, selection, selectedChild, selectedMain));
  ports.view.ListChanged(ListId::程序终结列表);
  app.RefreshStatusPanelIfStale();
  // Processes known by id alone (no creation time) may have been replaced under their ids.
  const bool known = std::all_of(processes.Entries().begin(), processes.Entries().end(),
                                 [](const ProcessEntry& entry) { return entry.creationTime != 0; });
  memo.valid = !acted && processes.EveryPathRead() && known && !processes.Entries().empty();
  memo.rulesRevision = model.进程列表.Revision();
  memo.tableRevision = model.程序终结列表.Revision();
  memo.monitoring = monitoring;
  memo.processes = processes.Entries();
}

}  // namespace vantrel
