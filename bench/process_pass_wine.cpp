// process_pass_wine [fillers]: the leftover-process pass over the real processes of the
// machine, one process table per pass against a look at the machine per question, at 10
// and 100 entries. Run under Wine (or Windows); it starts copies of itself as the running
// children and main programs, plus `fillers` idle copies to bring the process count up to
// that of a used desktop, and ends them all before it exits.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/desktop_ports.h"
#include "platform/win32/text_encoding.h"
#include "process/process_texts.h"
#include "process/residual_pass.h"
#include "app/list_columns.h"
#include "storage/rule_values.h"

namespace {

using namespace vantrel;

constexpr int kRepetitions = 7;

class CountingProcesses final : public Processes {
 public:
  explicit CountingProcesses(Processes& inner) : m_inner(inner) {}
  std::vector<ProcessEntry> Snapshot() const override {
    ++snapshots;
    return m_inner.Snapshot();
  }
  bool Terminate(std::uint32_t id, const std::string& name, std::uint64_t creationTime) override {
    return m_inner.Terminate(id, name, creationTime);
  }
  std::string RawImagePath(std::uint32_t id) const override {
    ++moduleReads;
    return m_inner.RawImagePath(id);
  }
  std::string RawWindowImagePath(WindowHandle window) const override { return m_inner.RawWindowImagePath(window); }
  std::string FullImagePath(std::uint32_t processId) const override { return m_inner.FullImagePath(processId); }
  std::uint64_t CreationTime(std::uint32_t processId) const override { return m_inner.CreationTime(processId); }
  std::string SystemDirectory() const override { return m_inner.SystemDirectory(); }
  std::string WindowsDirectory() const override { return m_inner.WindowsDirectory(); }
  mutable int snapshots = 0;
  mutable int moduleReads = 0;

 private:
  Processes& m_inner;
};

struct Started {
  std::vector<HANDLE> processes;
  std::wstring folder;
  ~Started() {
    for (HANDLE process : processes) {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }
};

bool StartCopy(Started& started, const std::wstring& self, const std::wstring& name) {
  const std::wstring path = started.folder + L"\\" + name;
  if (!CopyFileW(self.c_str(), path.c_str(), FALSE) && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  std::wstring commandLine = L"\"" + path + L"\" --wait";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  CloseHandle(info.hThread);
  started.processes.push_back(info.hProcess);
  return true;
}

// As in the simulated benchmark: children in rules of two, every tenth one running with
// its main program, so the pass does all its looking and ends nothing.
std::vector<ProcessRule> Rules(int entries) {
  std::vector<ProcessRule> rules;
  for (int i = 0; i < entries; i += 2) {
    const std::string a = "child" + std::to_string(i) + ".exe", b = "child" + std::to_string(i + 1) + ".exe";
    rules.push_back(MakeProcessRule("", "main" + std::to_string(i) + ".exe", "甲：" + a + "*乙：" + b, ""));
  }
  return rules;
}

template <typename Lookups>
void Measure(const char* name, CountingProcesses& processes, int entries) {
  const std::vector<ProcessRule> rules = Rules(entries);
  TableModel residual = MakeResidualTable();
  std::vector<double> times;
  int ended = 0;
  processes.snapshots = processes.moduleReads = 0;
  for (int i = 0; i < kRepetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Lookups lookups(processes, GetCurrentProcessId());
    BuildResidualTable(rules, residual, lookups, true, [&](const ProcessRule&, const std::string&) { ++ended; });
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::size_t running = 0;
  for (std::size_t row = 0; row < residual.RowCount(); ++row)
    running += residual.Cell(row, kResidualPathColumn) != text::kChildNotRunning;
  std::printf("%-13s %3d entries  %8.2f ms/pass (min %.2f, max %.2f)  %5.1f snapshots/pass  %4.1f module reads/pass"
              "  running children %zu%s\n",
              name, entries, times[times.size() / 2], times.front(), times.back(),
              static_cast<double>(processes.snapshots) / kRepetitions,
              static_cast<double>(processes.moduleReads) / kRepetitions, running,
              ended ? "  (ended something: scenario broken)" : "");
  std::fflush(stdout);
}

template <typename Take>
double MedianMs(int repetitions, Take take) {
  std::vector<double> times;
  for (int i = -1; i < repetitions; ++i) {  // the first round warms up, uncounted
    const auto start = std::chrono::steady_clock::now();
    take();
    if (i >= 0) times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The pass as the program runs it: one list per pass, and the image paths kept from pass
// to pass while their processes run, against one bare list of the processes.
void MeasureCachedPass(CountingProcesses& processes) {
  std::vector<unsigned char> buffer;
  std::vector<ProcessEntry> entries;
  const double toolHelp = MedianMs(21, [] { win32::ToolHelpSnapshot(); });
  const double systemCall = MedianMs(21, [&] { win32::SystemCallSnapshot(entries, buffer); });
  const double bare = MedianMs(21, [&] { processes.Snapshot(); });
  std::printf("bare process list: tool-help %.2f ms, one NtQuerySystemInformation call %.2f ms (%zu processes); "
              "the program's Snapshot() %.2f ms\n",
              toolHelp, systemCall, entries.size(), bare);
  for (const int entries : {100, 1000, 10000}) {
    const std::vector<ProcessRule> rules = Rules(entries);
    TableModel residual = MakeResidualTable();
    ImagePathCache cache;
    int ended = 0;
    processes.snapshots = processes.moduleReads = 0;
    const int repetitions = entries >= 10000 ? 5 : 15;
    const double pass = MedianMs(repetitions, [&] {
      ProcessTable table(processes, GetCurrentProcessId(), &cache);
      BuildResidualTable(rules, residual, table, true, [&](const ProcessRule&, const std::string&) { ++ended; });
    });
    // The same run's bare list again, beside each row, since the machine's load moves.
    const double bareNow = MedianMs(11, [&] { processes.Snapshot(); });
    std::printf("cached pass %5d entries  %8.2f ms/pass  %4.1f module reads/pass after the first  bare list %.2f ms"
                "  ratio x%.2f (goal: at most x%s)%s\n",
                entries, pass, static_cast<double>(processes.moduleReads - 10) / repetitions, bareNow,
                pass / bareNow, entries >= 10000 ? "3" : "1.5", ended ? "  (ended something: scenario broken)" : "");
    std::fflush(stdout);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"--wait") == 0) {
    for (;;) Sleep(1000);
  }
  const int fillers = argc >= 2 ? std::max(0, _wtoi(argv[1])) : 0;

  wchar_t selfPath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, selfPath, MAX_PATH);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  Started started;
  started.folder = std::wstring(temp) + L"vantrel-pass-bench-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(started.folder.c_str(), nullptr);

  bool ok = true;
  for (int i = 0; i < 100 && ok; i += 10)
    ok = StartCopy(started, selfPath, L"child" + std::to_wstring(i) + L".exe") &&
         StartCopy(started, selfPath, L"main" + std::to_wstring(i) + L".exe");
  for (int i = 0; i < fillers && ok; ++i) ok = StartCopy(started, selfPath, L"filler.exe");
  if (!ok) {
    std::fprintf(stderr, "could not start the helper processes\n");
    return 1;
  }

  win32::Win32Processes real;
  CountingProcesses processes(real);
  // Give the copies time to appear in snapshots before measuring.
  for (int tries = 0; tries < 100 && processes.Snapshot().size() < started.processes.size(); ++tries) Sleep(50);
  std::printf("processes on the machine: %zu\n", processes.Snapshot().size());
  for (const int entries : {10, 100}) {
    Measure<ProcessTable>("table/pass", processes, entries);
    Measure<FreshLookups>("per question", processes, entries);
  }
  MeasureCachedPass(processes);
  return 0;
}
