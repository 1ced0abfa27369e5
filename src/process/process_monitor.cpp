#include "process/process_monitor.h"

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
  BuildResidualTable(model.进程列表, model.程序终结列表, processes,
                     model.processMonitorState == text::kProcessMonitoring, [&](const std::string& residentName) {
                       model.closeCount = IncrementCounter(model.closeCount);
                       app.AppendLogLine(text::kLogChildEnded + residentName);
                     });
  model.程序终结列表.Select(selection);
  ports.view.ListChanged(ListId::程序终结列表);
}

}  // namespace vantrel
