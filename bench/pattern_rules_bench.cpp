// The pop-up pass's matching with rules that are tested window by window (title patterns,
// programs): its cost should follow the windows on the desktop and the rules of their
// classes, not the length of the list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fakes/fake_windows.h"
#include "popup/popup_match.h"
#include "storage/rule_list.h"

namespace {

using namespace vantrel;

class FixedPrograms final : public WindowPrograms {
 public:
  std::string ProgramOf(WindowHandle) const override { return "C:\\Program Files\\News\\news.exe"; }
};

// 50 windows: ten share the class of the first rules (a headline each, none the patterns
// take), the rest belong to classes no rule names. Half the rules are title patterns, half
// program rules, each on a class of its own but the first ten.
void BM_PassWithPatternAndProgramRules(benchmark::State& state) {
  fakes::FakeWindows windows;
  for (int i = 0; i < 10; ++i) windows.Add({0, 1, 1, "今日热点 12月" + std::to_string(i) + "日", "AdClass0"});
  for (int i = 0; i < 40; ++i) windows.Add({0, 2, 1, "文档 " + std::to_string(i), "AppWindow" + std::to_string(i)});
  std::vector<PopupRule> list;
  for (int i = 0; i < state.range(0); ++i) {
    PopupRule rule;
    rule.className = "AdClass" + std::to_string(i < 10 ? 0 : i);
    rule.sourcePath = "C:\\Program Files\\Other\\other.exe";
    rule.match = i % 2 == 0 ? MatchKind::kTitlePattern : MatchKind::kProgram;
    if (rule.match == MatchKind::kTitlePattern) rule.title = "每日新闻 *" + std::to_string(i);
    list.push_back(rule);
  }
  PopupRules rules;
  rules.Replace(std::move(list));
  PopupRuleIndex index;
  index.Update(rules, windows);
  const FixedPrograms programs;
  const std::vector<TopWindowName> desktop = windows.TopWindowNames();
  for (auto _ : state) benchmark::DoNotOptimize(index.Match(desktop, windows, &programs));
}
BENCHMARK(BM_PassWithPatternAndProgramRules)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
