#include "process/process_monitor.h"

#include <algorithm>

#include "app/app.h"
#include "app/status_panel.h"
#include "process/process_texts.h"
#include "process/residual_pass.h"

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

void RunResidualPass(App& app) {
  MainModel& model = app.Model();
  const AppPorts& ports = app.Ports();
  // The rows come back in the same order every pass, so the user's selection stays on
  // its row instead of vanishing every period; a menu command then reads what was chosen.
  const int selection = model.程序终结列表.Selection();
  ProcessTable processes(ports.processes, ports.self.ProcessId(), &model.processImagePaths);
  const bool monitoring = model.processMonitorState == text::kProcessMonitoring;
  ResidualPassMemo& memo = model.residualPassMemo;
  if (memo.valid && memo.rulesRevision == model.进程列表.Revision() && memo.monitoring == monitoring &&
      memo.tableRevision == model.程序终结列表.Revision() && memo.processes == processes.Entries())
    return;  // the table it would build is the one shown
  bool acted = false;
  BuildResidualTable(model.进程列表, model.程序终结列表, processes, monitoring, [&](const std::string& residentName) {
    acted = true;
    model.closeCount = IncrementCounter(model.closeCount);
    app.AppendLogLine(text::kLogChildEnded + residentName);
  });
  model.程序终结列表.Select(selection);
  ports.view.ListChanged(ListId::程序终结列表);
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
