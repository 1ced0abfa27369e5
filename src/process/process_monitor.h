#pragma once
// The leftover-process monitor: the commands that switch it and the pass that
// 软件进程监控 runs on every tick.
namespace vantrel {

class App;

inline constexpr int kProcessStartPeriodMs = 3000;
inline constexpr int kProcessResumePeriodMs = 1000;

// Each start sets the state word, then the period, then logs; each stop sets the state
// word and logs, leaving the timer as it is (passes go on, ending nothing). None looks
// at the current state and none refreshes the status panel.
void StartProcessMonitoring(App& app);
void ResumeProcessMonitoring(App& app);
void OpenProcessMonitoring(App& app);
void StopProcessMonitoring(App& app);
void PauseProcessMonitoring(App& app);
void CloseProcessMonitoring(App& app);

// Rebuilds 程序终结列表 from 进程列表 and, while the state is "监控中", ends each listed
// child that runs while its main program does not: logged with the entry's label and
// counted in CloseCount. The status panel shows the changes at its next refresh.
void RunResidualPass(App& app);

}  // namespace vantrel
