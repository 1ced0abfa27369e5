// How long a list fill takes as the rule count grows: start-up and every saved rule pay it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/version_info.h"
#include "storage/rule_database.h"
#include "app/list_columns.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace {

class NoVersionInfo final : public vantrel::VersionInfo {
 public:
  std::string FileDescription(const std::string&) const override { return {}; }
};

void BM_FillPopupRuleTable(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("vantrel-bench-" + std::to_string(state.range(0)));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "rules.mdb").string();
  std::filesystem::remove(path);
  vantrel::RuleDatabase::CreateDatabaseFile(path);
  vantrel::RuleDatabase db;
  db.ConnectDatabase(path);
  for (int i = 0; i < state.range(0); ++i) {
    db.ExecuteStatement(vantrel::AddPopupRuleStatement(
        {"广告窗口 " + std::to_string(i), "AdClass", "400 x 300", "关闭", "C:\\Program Files\\App\\app.exe"}));
  }
  NoVersionInfo versions;
  vantrel::TableModel table = vantrel::MakePopupRuleTable();
  for (auto _ : state) {
    vantrel::FillPopupRuleTable(db, versions, table);
    benchmark::DoNotOptimize(table.RowCount());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FillPopupRuleTable)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
