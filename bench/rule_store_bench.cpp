// How long reading the rules and drawing their list takes as the rule count grows:
// start-up and every saved rule pay it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/list_columns.h"
#include "app/rule_list_views.h"
#include "platform/version_info.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"
#include "storage/rule_values.h"

namespace {

class NoVersionInfo final : public vantrel::VersionInfo {
 public:
  std::string FileDescription(const std::string&) const override { return {}; }
};

void BM_FillPopupRuleTable(benchmark::State& state) {
  // The rule count is part of the folder name, so each argument gets a database of its own. The
  // old file is removed so that earlier rows do not pile up.
  const auto folder = std::filesystem::temp_directory_path() / ("vantrel-bench-" + std::to_string(state.range(0)));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "rules.mdb").string();
  std::filesystem::remove(path);
  vantrel::RuleDatabase::CreateDatabaseFile(path);
  vantrel::RuleDatabase db;
  db.ConnectDatabase(path);
  for (int i = 0; i < state.range(0); ++i) {
    // Each insert builds its own RuleStore over the shared connection.
    vantrel::RuleStore(db).Add(vantrel::PopupRuleFromValues(
        {"广告窗口 " + std::to_string(i), "AdClass", "400 x 300", "关闭", "C:\\Program Files\\App\\app.exe"}));
  }
  NoVersionInfo versions;
  vantrel::TableModel table = vantrel::MakePopupRuleTable();
  // Only the load and redraw into the same table are timed; the inserts above are not.
  for (auto _ : state) {
    vantrel::PopupRules rules;
    rules.Replace(vantrel::RuleStore(db).LoadPopupRules().value_or(std::vector<vantrel::PopupRule>{}));
    vantrel::ShowPopupRules(rules, versions, table);
    benchmark::DoNotOptimize(table.RowCount());
  }
  // Runs after timing. This overload of remove_all throws if the removal fails.
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FillPopupRuleTable)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
