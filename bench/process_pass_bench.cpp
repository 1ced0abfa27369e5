// The leftover-process pass over the simulated desktop: one process table per pass
// against the plain reading with a look at the machine per question. The simulated
// snapshot is a copy of a list, so the times here show the work of the pass itself; the
// "snapshots" counter is what a real machine pays for (3-35 ms each under Wine: see
// process_pass_wine.cpp for the same comparison over real processes).
#include <benchmark/benchmark.h>

#include <string>

#include "fakes/fake_desktop.h"
#include "process/residual_pass.h"
#include "app/list_columns.h"
#include "storage/rule_pack.h"
#include "storage/rule_values.h"

namespace {

using namespace vantrel;

constexpr int kMachineProcesses = 107;

// `entries` children in rules of two; every tenth child runs, with its main program, so
// the pass finds, reads paths and asks about main programs but ends nothing: the same
// work on every iteration.
struct Scenario {
  fakes::FakeProcesses machine;
  std::vector<ProcessRule> rules;

  explicit Scenario(int entries) {
    for (int i = 0; i < entries; i += 2) {
      const std::string a = "child" + std::to_string(i) + ".exe", b = "child" + std::to_string(i + 1) + ".exe";
      rules.push_back(MakeProcessRule("", "main" + std::to_string(i) + ".exe", "甲：" + a + "*乙：" + b, ""));
    }
    for (int i = 0; i < entries; i += 10) {
      machine.Start("child" + std::to_string(i) + ".exe", "C:\\Apps\\child" + std::to_string(i) + ".exe");
      machine.Start("main" + std::to_string(i) + ".exe");
    }
    while (static_cast<int>(machine.running.size()) < kMachineProcesses) machine.Start("svchost.exe");
  }
};

template <typename Lookups>
void BM_ResidualPass(benchmark::State& state) {
  Scenario scenario(static_cast<int>(state.range(0)));
  TableModel residual = MakeResidualTable();
  int ended = 0;
  scenario.machine.snapshots = 0;
  for (auto _ : state) {
    Lookups lookups(scenario.machine, 0);
    BuildResidualTable(scenario.rules, residual, lookups, true, [&](const ProcessRule&, const std::string&) { ++ended; });
    benchmark::DoNotOptimize(residual.RowCount());
  }
  if (ended != 0) state.SkipWithError("the scenario must end nothing");
  state.counters["snapshots"] =
      benchmark::Counter(static_cast<double>(scenario.machine.snapshots), benchmark::Counter::kAvgIterations);
}

// As the program runs it: the image paths kept from pass to pass.
void BM_ResidualPassCachedPaths(benchmark::State& state) {
  Scenario scenario(static_cast<int>(state.range(0)));
  TableModel residual = MakeResidualTable();
  ImagePathCache cache;
  int ended = 0;
  for (auto _ : state) {
    ProcessTable table(scenario.machine, 0, &cache);
    BuildResidualTable(scenario.rules, residual, table, true, [&](const ProcessRule&, const std::string&) { ++ended; });
    benchmark::DoNotOptimize(residual.RowCount());
  }
  if (ended != 0) state.SkipWithError("the scenario must end nothing");
}

// The largest rule file an import reads (16 MB), filled with the rule a hostile file would
// hold: a rule text of 255 "*". The import refuses such a text now, but a database written
// elsewhere may hold it; the pass lists no row for it.
std::vector<ProcessRule> FullRuleFileOfStars() {
  const ProcessRule hostile = MakeProcessRule("t", "main.exe", std::string(255, '*'), "");
  const RulePack one{RuleKind::Process, {}, {hostile}};
  const std::size_t ruleCount = kRulePackMaxBytes / SerializeRulePack(one).size();
  return std::vector<ProcessRule>(ruleCount, hostile);
}

// A pass as the monitor runs it: the rules' entries were read once, with the rules. Arg
// 0: 100 rules of two entries (as BM_ResidualPass/200); arg 1: a 16 MB rule file's worth
// of rules of 255 "*".
void BM_ResidualPassWithKeptEntries(benchmark::State& state) {
  Scenario scenario(state.range(0) == 0 ? 200 : 0);
  if (state.range(0) == 1) scenario.rules = FullRuleFileOfStars();
  TableModel residual = MakeResidualTable();
  int ended = 0;
  for (auto _ : state) {
    ProcessTable table(scenario.machine, 0);
    BuildResidualTable(scenario.rules, residual, table, true, [&](const ProcessRule&, const std::string&) { ++ended; });
    benchmark::DoNotOptimize(residual.RowCount());
  }
  if (ended != 0) state.SkipWithError("the scenario must end nothing");
  state.counters["rules"] = static_cast<double>(scenario.rules.size());
  state.counters["rows"] = static_cast<double>(residual.RowCount());
}

// What reading the entries costs, once when the rules are read (and what every pass cost
// before the entries were kept).
void BM_ReadEntriesOfAFullRuleFileOfStars(benchmark::State& state) {
  const std::vector<ProcessRule> rules = FullRuleFileOfStars();
  for (auto _ : state) {
    std::size_t entries = 0;
    for (const ProcessRule& rule : rules) entries += ResidualEntries(rule.ruleText).size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["rules"] = static_cast<double>(rules.size());
}

BENCHMARK_TEMPLATE(BM_ResidualPass, ProcessTable)->Arg(10)->Arg(100)->Arg(200);
BENCHMARK(BM_ResidualPassWithKeptEntries)->Arg(0)->Arg(1);
BENCHMARK(BM_ReadEntriesOfAFullRuleFileOfStars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidualPassCachedPaths)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK_TEMPLATE(BM_ResidualPass, FreshLookups)->Arg(10)->Arg(100);

}  // namespace
