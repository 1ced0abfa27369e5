// libFuzzer target: any bytes as a rule file, imported through the program's own command
// into a real database that already holds rules. The reader never crashes; a file it
// accepts holds only values the table can store and reads back the same after writing;
// and the import is all or nothing: the tables afterwards hold exactly what they held
// before, or that followed by the file's new rules in file order — never a part of them.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/rule_pack_commands.h"
#include "fakes/fake_desktop.h"
#include "fuzz_check.h"
#include "platform/utf8_path.h"
#include "storage/rule_pack.h"
#include "platform/process_names.h"
#include "storage/child_paths.h"
#include "storage/rule_text_limits.h"
#include "storage/rule_store.h"
#include "storage/rule_values.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

Rows Read(RuleDatabase& db, const char* select) {
  const auto records = db.Select(select);
  FUZZ_CHECK(records.has_value());
  Rows rows;
  for (const Record& r : *records) rows.push_back(r.values);
  return rows;
}

Rows StoredPopups(RuleDatabase& db) {
  return Read(db, "select 窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源,匹配方式,限定来源 from 弹窗拦截 order by 编号序列");
}
Rows StoredProcesses(RuleDatabase& db) {
  return Read(db, "select 主程序名,进程名称,规则文本,文件路径,子进程路径 from 进程列表 order by 编号序列");
}

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

void CheckStorable(const std::string& value, std::size_t limit = kRuleValueMaxCharacters) {
  FUZZ_CHECK(value.find('\0') == std::string::npos);
  FUZZ_CHECK(CharacterCount(value) <= limit);
  FUZZ_CHECK(ValidUtf8(value));
}

struct Bed {
  fs::path folder;
  std::string file;
  fakes::FakeDesktop desktop;
  App app{desktop.Ports()};

  Bed() {
    folder = fs::temp_directory_path() / ("vantrel-rule-pack-fuzz-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string database = PathToUtf8(folder / "rules.mdb");
    FUZZ_CHECK(RuleDatabase::CreateDatabaseFile(database));
    FUZZ_CHECK(app.Model().数据库连接1.ConnectDatabase(database));
    file = PathToUtf8(folder / "input.json");
  }

  // The rules every input starts from; one of each kind that a seed file also holds.
  // Rewritten only after an import changed them: most inputs are refused and leave them.
  void Reset() {
    RuleDatabase& db = app.Model().数据库连接1;
    if (ready && StoredPopups(db) == basePopups && StoredProcesses(db) == baseProcesses) return;
    FUZZ_CHECK(db.ExecuteTransaction(
        std::vector<BoundStatement>{{"delete from 弹窗拦截", {}}, {"delete from 进程列表", {}}}));
    RuleStore store(db);
    FUZZ_CHECK(store.Add(PopupRuleFromValues({"Ad", "AdClass", "0 x 0", "关闭", ""})));
    FUZZ_CHECK(store.Add(ProcessRuleFromValues({"窗口", "main.exe", "助手：child.exe", ""})));
    basePopups = StoredPopups(db);
    baseProcesses = StoredProcesses(db);
    ready = true;
  }
  bool ready = false;
  Rows basePopups, baseProcesses;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bed bed;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const RulePackResult parsed = ParseRulePack(bytes);
  if (const auto* pack = std::get_if<RulePack>(&parsed)) {
    for (const PopupRule& r : pack->popupRules)
      for (const std::string& v : ValuesOf(r)) CheckStorable(v);
    for (const ProcessRule& r : pack->processRules) {
      const ProcessValues values = ValuesOf(r);
      for (std::size_t i = 0; i + 1 < values.size(); ++i) CheckStorable(values[i]);
      CheckStorable(values.back(), kMaxChildPathsCharacters);  // 子进程路径, a path for each child
      // Every limit names a child the text lists, at a path of that child's name.
      FUZZ_CHECK(PathsOfListedChildren(r.childPaths, r.ruleText) == r.childPaths);
      for (const ChildPath& child : r.childPaths)
        FUZZ_CHECK(ProcessNamesEqual(FileNameOfPath(child.path), child.childName, false));
      FUZZ_CHECK(CheckRuleTextEntries(r.ruleText).fault == RuleTextFault::kNone);  // the editor's limits too
    }
    const RulePackResult again = ParseRulePack(SerializeRulePack(*pack));
    FUZZ_CHECK(std::holds_alternative<RulePack>(again));
    FUZZ_CHECK(SerializeRulePack(std::get<RulePack>(again)) == SerializeRulePack(*pack));
  } else {
    const RulePackError& error = std::get<RulePackError>(parsed);
    FUZZ_CHECK(!DescribeRulePackError(error).empty());
  }

  bed.Reset();
  RuleDatabase& db = bed.app.Model().数据库连接1;
  const Rows popupsBefore = StoredPopups(db);
  const Rows processesBefore = StoredProcesses(db);
  {
    std::ofstream out(Utf8Path(bed.file), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Should a review of the rules ask, the answer is yes: the import then goes through.
  bed.desktop.dialogs.answers = {true};
  bed.app.OnFilesDropped({bed.file});  // as a file dropped on the main window is imported
  bed.desktop.dialogs.answers.clear();

  Rows popupsExpected = popupsBefore;
  Rows processesExpected = processesBefore;
  if (const auto* pack = std::get_if<RulePack>(&parsed)) {
    // Every value fits the table, so the import must have added the file's new rules.
    if (pack->kind == RuleKind::Popup) {
      const std::vector<PopupRule> present = {PopupRuleFromValues({"Ad", "AdClass", "0 x 0", "关闭", ""})};
      for (const std::size_t i : PlanMerge(present, pack->popupRules).added) {
        const PopupValues values = ValuesOf(pack->popupRules[i]);
        popupsExpected.emplace_back(values.begin(), values.end());
      }
    } else {
      const std::vector<ProcessRule> present = {ProcessRuleFromValues({"窗口", "main.exe", "助手：child.exe", ""})};
      for (const std::size_t i : PlanMerge(present, pack->processRules).added) {
        const ProcessValues values = ValuesOf(pack->processRules[i]);
        processesExpected.emplace_back(values.begin(), values.end());
      }
    }
  }
  FUZZ_CHECK(StoredPopups(db) == popupsExpected);
  FUZZ_CHECK(StoredProcesses(db) == processesExpected);
  bed.desktop.dialogs.events.clear();
  bed.desktop.view.log.clear();
  return 0;
}
