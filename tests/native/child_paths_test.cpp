// Process rules whose children are picked from the running program: the process tree read
// from a snapshot, entries limited to the path a child was seen at, how such limits are
// stored and carried by rule files, and what the leftover pass does with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/list_columns.h"
#include "fakes/editor_rigs.h"
#include "fakes/feature_rigs.h"
#include "fakes/rule_fixtures.h"
#include "fakes/statement_texts.h"
#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "process/child_picking.h"
#include "process/process_texts.h"
#include "process/process_tree.h"
#include "process/residual_pass.h"
#include "storage/child_paths.h"
#include "storage/rule_pack.h"
#include "storage/rule_store.h"

namespace vantrel {

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- the process tree

std::vector<std::uint32_t> IdsOf(const std::vector<TreeProcess>& tree) {
  // Ids in tree order, so the tests check the order as well as the members.
  std::vector<std::uint32_t> ids;
  for (const TreeProcess& node : tree) ids.push_back(node.process.processId);
  return ids;
}

// Depth of each node: 1 for a direct child of the root.
std::vector<int> DepthsOf(const std::vector<TreeProcess>& tree) {
  std::vector<int> depths;
  for (const TreeProcess& node : tree) depths.push_back(node.depth);
  return depths;
}

// {id, name, creation time, parent id}
ProcessEntry P(std::uint32_t id, std::uint64_t created, std::uint32_t parent) {
  // The name follows from the id: P(200, 20, 100) is p200.exe, created at 20, whose parent is 100.
  return {id, "p" + std::to_string(id) + ".exe", created, parent};
}

TEST(DescendantsOf, ListsChildrenAndGrandchildrenEachAfterItsParent) {
  const std::vector<ProcessEntry> snapshot = {
      P(4, 1, 0),     P(100, 10, 4),  // the main program
      P(300, 30, 200),                // the grandchild, listed before its parent by the snapshot
      P(200, 20, 100), P(210, 21, 100), P(220, 22, 4),  // two children; 220 belongs to another program
      P(400, 40, 300),                // a great-grandchild
  };
  // The order follows the tree, not the snapshot. 200 comes first, then its child 300 (listed
  // before 200 in the snapshot), then 300's child 400, then 100's other child 210. 220 is left out
  // because its parent is 4.
  const std::vector<TreeProcess> tree = DescendantsOf(snapshot, 100);
  EXPECT_EQ(IdsOf(tree), (std::vector<std::uint32_t>{200, 300, 400, 210}));
  EXPECT_EQ(DepthsOf(tree), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(tree[0].process.exeName, "p200.exe");
  // 220 is in the snapshot but is nobody's parent.
  EXPECT_TRUE(DescendantsOf(snapshot, 220).empty()) << "a process that started nothing";
  EXPECT_TRUE(DescendantsOf(snapshot, 999).empty()) << "a root that no longer runs";
  EXPECT_TRUE(DescendantsOf({}, 100).empty());
}

TEST(DescendantsOf, AReusedParentIdIsNoParentOfAChildOlderThanIt) {
  // 500's parent ended long ago; the main program got its id afterwards.
  const std::vector<ProcessEntry> snapshot = {P(500, 5, 100), P(100, 10, 4), P(600, 60, 100), P(700, 70, 500)};
  // Only 600, created at 60 after its parent at 10, remains.
  EXPECT_EQ(IdsOf(DescendantsOf(snapshot, 100)), (std::vector<std::uint32_t>{600})) << "500 started before 100 did";
  // Started at the same moment counts; an unknown time (0) cannot tell them apart and counts.
  EXPECT_EQ(IdsOf(DescendantsOf({P(100, 10, 4), P(800, 10, 100), P(900, 0, 100)}, 100)),
            (std::vector<std::uint32_t>{800, 900}));
}

TEST(DescendantsOf, ACycleOfParentIdsListsEachProcessOnce) {
  // Ids given again with unknown times can make parents go round in a circle.
  const std::vector<ProcessEntry> snapshot = {P(100, 0, 300), P(200, 0, 100), P(300, 0, 200), P(400, 0, 400)};
  // From 100 the walk finds 200, then 300. It stops when it reaches 100 again, because the root is
  // never listed.
  EXPECT_EQ(IdsOf(DescendantsOf(snapshot, 100)), (std::vector<std::uint32_t>{200, 300}))
      << "the root is not its own descendant";
  // From 200 the ring is walked the other way round: 300, then 100.
  EXPECT_EQ(IdsOf(DescendantsOf(snapshot, 200)), (std::vector<std::uint32_t>{300, 100}));
  EXPECT_TRUE(DescendantsOf(snapshot, 400).empty()) << "a process that names itself as its parent";
}

// ---------------------------------------------------------------- stored limits

TEST(ChildPaths, TheStoredTextReadsBackAndNamesCompareAsProcessNames) {
  ChildPaths paths;
  SetChildPath(paths, "helper.exe", R"(C:\App\helper.exe)");
  SetChildPath(paths, "Agent.exe", R"(C:\App\bin\Agent.exe)");
  // Entries are written as name|path joined by *, in name order rather than the order they were
  // set: Agent before helper.
  EXPECT_EQ(ChildPathsText(paths), R"(Agent.exe|C:\App\bin\Agent.exe*helper.exe|C:\App\helper.exe)");
  EXPECT_EQ(ParseChildPaths(ChildPathsText(paths)), paths);
  // Lookup ignores the letter case of the name.
  ASSERT_NE(FindChildPath(paths, "HELPER.EXE"), nullptr);
  EXPECT_EQ(*FindChildPath(paths, "HELPER.EXE"), R"(C:\App\helper.exe)");
  EXPECT_EQ(FindChildPath(paths, "other.exe"), nullptr);
  // Setting a name already present, in any case, replaces that entry's path; the count stays at 2.
  SetChildPath(paths, "HELPER.exe", R"(D:\App\helper.exe)");
  EXPECT_EQ(*FindChildPath(paths, "helper.exe"), R"(D:\App\helper.exe)") << "one path a name";
  EXPECT_EQ(paths.size(), 2u);
  SetChildPath(paths, "helper.exe", "");
  EXPECT_EQ(FindChildPath(paths, "helper.exe"), nullptr) << "an empty path lifts the limit";
  EXPECT_TRUE(ParseChildPaths("").empty());
  // Pieces: "|C:\a.exe" has no name, "a.exe|" has no path, and "b.exe" has no separator; all three
  // are dropped. "a.exe|C:\a.exe" is kept. "A.EXE|D:\a.exe" repeats that name and is dropped, so
  // the first one wins.
  EXPECT_EQ(ParseChildPaths(R"(|C:\a.exe*a.exe|*b.exe*a.exe|C:\a.exe*A.EXE|D:\a.exe)"),
            (ChildPaths{{"a.exe", R"(C:\a.exe)"}}))
      << "pieces without a name or a path, and a name given again, were never written by us";
  // Only limits whose name the rule text lists are kept. A.exe in the text matches the stored
  // a.exe, which keeps its stored spelling; b.exe is not listed, and c.exe has no limit.
  EXPECT_EQ(PathsOfListedChildren({{"a.exe", "C:\\a.exe"}, {"b.exe", "C:\\b.exe"}}, "甲：A.exe*丙：c.exe"),
            (ChildPaths{{"a.exe", "C:\\a.exe"}}));
}

// Works on the database file path that DatabaseFolderTest gives, under this prefix.
class ChildPathsStorageTest : public fakes::DatabaseFolderTest {
 protected:
  ChildPathsStorageTest() : DatabaseFolderTest("vantrel_childpaths_") {}
};

TEST_F(ChildPathsStorageTest, AnEarlierFileGainsTheColumnEmptySoEveryChildIsStillEndedByName) {
  {
    // Inside this block the file is made with the current layout. The process table is then
    // replaced with the older one, and the connection closes at the brace.
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Path()));
    // The process table as the version before made it: hits, no child paths.
    ASSERT_TRUE(ExecuteText(db, "drop table 进程列表"));
    ASSERT_TRUE(ExecuteText(db,
        "create table 进程列表(编号序列 integer primary key autoincrement, 主程序名 text default '', "
        "进程名称 text default '', 规则文本 text default '', 文件路径 text default '', "
        "命中次数 integer not null default 0, 最近命中 text default '')"));
    // One old row, with a hit count of 3, so the reconnect below can be checked to keep it.
    ASSERT_TRUE(ExecuteText(db, "insert into 进程列表(主程序名,进程名称,规则文本,文件路径,命中次数) "
                                "values ('播放器','player.exe','更新：update.exe','C:\\Player\\player.exe',3)"));
  }
  RuleDatabase db;
  // This second connection meets the old table, and the select below works only if connecting
  // added the 子进程路径 column.
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  const auto stored = db.Select("select 子进程路径 from 进程列表").value();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Get("子进程路径"), "") << "the column is added with its default";
  RuleStore store(db);
  const auto rules = store.LoadProcessRules().value();
  ASSERT_EQ(rules.size(), 1u);
  // The empty default means no limits, so every child of the old rule is still matched by name
  // alone.
  EXPECT_TRUE(rules[0].childPaths.empty());
  EXPECT_TRUE(rules[0].SameRule(Process({"播放器", "player.exe", "更新：update.exe", "C:\\Player\\player.exe"})));
  // The old row's hit count survives the column being added.
  EXPECT_EQ(rules[0].hits.count, 3u);

  // The added column stores limits like a new file's, and a change keeps them.
  ProcessRule limited = rules[0];
  // A limit on a child that the old rule text lists.
  SetChildPath(limited.childPaths, "update.exe", R"(C:\Player\update.exe)");
  ASSERT_TRUE(store.Change(limited));
  const auto again = store.LoadProcessRules().value();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].childPaths, (ChildPaths{{"update.exe", R"(C:\Player\update.exe)"}}));
  EXPECT_TRUE(again[0].SameRule(limited));
  // Limits count in SameRule, so the changed rule no longer equals the one loaded before.
  EXPECT_FALSE(again[0].SameRule(rules[0])) << "a limit is part of the rule";
}

TEST_F(ChildPathsStorageTest, TheColumnHoldsAPathForEachEntryARuleMayListAndRefusesMore) {
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  RuleStore store(db);
  // The rule text lists a.exe, but the stored column only has to hold the limits.
  ProcessRule rule = Process({"t", "main.exe", "a：a.exe", ""});
  // 64 children at paths of 255 characters, their names as short as a rule text of 255
  // characters must keep them: what the editor could give at most.
  for (int i = 0; i < 64; ++i) {
    // Names c0 to c63.
    const std::string name = "c" + std::to_string(i);
    // 3 for "C:\", 251 - len d's, one "\" and the name: for c0 that is 3 + 249 + 1 + 2 = 255
    // characters.
    rule.childPaths.push_back({name, "C:\\" + std::string(255 - 3 - name.size() - 1, 'd') + "\\" + name});
  }
  // Sorted before Add, so the list loaded back compares equal element by element.
  SortChildPaths(rule.childPaths);
  EXPECT_TRUE(store.Add(rule));
  EXPECT_EQ(store.LoadProcessRules().value().at(0).childPaths, rule.childPaths);
  // One more 255-character path makes the stored text longer than the column may hold.
  rule.childPaths.push_back({"z.exe", std::string(255, 'z')});
  EXPECT_FALSE(store.Add(rule)) << "past the column's limit";
  // The refusal is reported as kTooLong rather than as a generic failure.
  EXPECT_EQ(store.LastFault(), StatementFault::kTooLong);
}

// ---------------------------------------------------------------- rule files

TEST(ChildPathsInRuleFiles, PathsTravelAndRulesWithoutThemWriteNothingNew) {
  RulePack pack;
  pack.kind = RuleKind::Process;
  // The first rule lists two children, and only it gets limits.
  pack.processRules = ProcessRulesOf({{"播放器", "player.exe", "更新：update.exe*托盘：tray.exe", "C:\\Player\\player.exe"},
                                      {"编辑器", "edit.exe", "助手：helper.exe", ""}});
  SetChildPath(pack.processRules[0].childPaths, "update.exe", R"(C:\Player\update.exe)");
  // The name's letter case and the long-path prefix are both kept as given.
  SetChildPath(pack.processRules[0].childPaths, "Tray.EXE", R"(\\?\C:\Player\Tray.EXE)");
  const std::string file = SerializeRulePack(pack);
  // Limits are written as a JSON object keyed by child name, with backslashes escaped.
  EXPECT_NE(file.find(R"("childPaths": {)"), std::string::npos) << file;
  EXPECT_NE(file.find(R"("update.exe": "C:\\Player\\update.exe")"), std::string::npos) << file;
  const RulePackResult back = ParseRulePack(file);
  ASSERT_TRUE(std::holds_alternative<RulePack>(back)) << DescribeRulePackError(std::get<RulePackError>(back));
  const auto& rules = std::get<RulePack>(back).processRules;
  ASSERT_EQ(rules.size(), 2u);
  // SameRule includes the limits, so this also checks that both paths came back.
  for (std::size_t i = 0; i < rules.size(); ++i) EXPECT_TRUE(rules[i].SameRule(pack.processRules[i])) << i;
  EXPECT_EQ(rules[0].childPaths.size(), 2u);

  // Only the second rule, which has no limits.
  RulePack unlimited{RuleKind::Process, {}, {pack.processRules[1]}};
  // No childPaths key at all is written for rules without limits.
  EXPECT_EQ(SerializeRulePack(unlimited).find("childPaths"), std::string::npos)
      << "a file without limits reads the same in the version before";
  // The same rule with and without a limit are two rules: importing one beside the other adds it.
  EXPECT_EQ(PlanMerge({ProcessRulesOf({{"播放器", "player.exe", "更新：update.exe*托盘：tray.exe",
                                        "C:\\Player\\player.exe"}})},
                      pack.processRules)
                .added,
            (std::vector<std::size_t>{0, 1}));
}

TEST(ChildPathsInRuleFiles, AVersionOneFileWithoutPathsImportsEveryChildByName) {
  // A version 1 file with no childPaths field on the rule.
  const std::string file = R"({"format": "vantrel-rules", "version": 1, "kind": "process", "rules": [
      {"title": "播放器", "program": "player.exe", "ruleText": "更新：update.exe", "path": "C:\\P\\player.exe"}]})";
  const RulePackResult read = ParseRulePack(file);
  ASSERT_TRUE(std::holds_alternative<RulePack>(read));
  ASSERT_EQ(std::get<RulePack>(read).processRules.size(), 1u);
  // Missing limits read as empty, so every child is matched by name.
  EXPECT_TRUE(std::get<RulePack>(read).processRules[0].childPaths.empty());
}

struct BadPathsCase {
  const char* name;
  // Placed as the rule's childPaths value, with the rule text listing a.exe and c.exe.
  const char* childPaths;  // the field's JSON
};

TEST(ChildPathsInRuleFiles, PathsThatCouldNeverBeTheChildsAreRefusedNamingTheField) {
  // A path to another file ends in b.exe where the name is a.exe. The | case would split the
  // stored name|path text. Each case is written into the rule's childPaths field below.
  const BadPathsCase cases[] = {
      {"not an object", R"(["C:\\A\\a.exe"])"},
      {"a path that is no text", R"({"a.exe": 1})"},
      {"an empty path", R"({"a.exe": ""})"},
      {"a child the rule text does not list", R"({"b.exe": "C:\\A\\b.exe"})"},
      {"a path to another file", R"({"a.exe": "C:\\A\\b.exe"})"},
      {"a name that is a path", R"({"C:\\a.exe": "C:\\a.exe"})"},
      {"one child twice", R"({"a.exe": "C:\\A\\a.exe", "A.EXE": "C:\\B\\A.EXE"})"},
      {"a control character", R"({"a.exe": "C:\\A\u0001\\a.exe"})"},
      {"a separator of the stored text", R"({"a.exe": "C:\\A|B\\a.exe"})"},
  };
  for (const BadPathsCase& c : cases) {
    const std::string file = std::string(R"({"format": "vantrel-rules", "version": 1, "kind": "process", "rules": [
        {"title": "t", "program": "main.exe", "ruleText": "甲：a.exe*乙：c.exe", "path": "", "childPaths": )") +
                             c.childPaths + "}]}";
    const RulePackResult read = ParseRulePack(file);
    // Each case makes the whole file fail to read; no rule from it is taken.
    ASSERT_TRUE(std::holds_alternative<RulePackError>(read)) << c.name;
    const RulePackError& error = std::get<RulePackError>(read);
    EXPECT_EQ(error.fault, RulePackFault::BadOption) << c.name;
    // The bad rule is the first one, counted from 1.
    EXPECT_EQ(error.rule, 1u) << c.name;
    // The message names the field as 子进程路径, so the user can find it.
    EXPECT_NE(DescribeRulePackError(error).find("子进程路径"), std::string::npos) << c.name;
  }
}

// ---------------------------------------------------------------- the leftover pass

class LimitedChildPassTest : public ::testing::Test {
 protected:
  // A rule for main.exe whose text lists `ruleText`, with these limits.
  void AddRule(const std::string& ruleText, const ChildPaths& limits) {
    // Appends to the rules already held; Replace then makes the new list current.
    std::vector<ProcessRule> all = rig.rules.All();
    // Ids start at 100 and grow with the list, so every added rule has its own id.
    ProcessRule rule = Process({"窗口", "main.exe", ruleText, ""}, static_cast<RecordId>(all.size() + 100));
    rule.childPaths = limits;
    all.push_back(rule);
    rig.rules.Replace(std::move(all));
  }
  std::vector<std::string> Column(std::size_t column) const {
    std::vector<std::string> cells;
    // One cell of the leftover list for each row, in row order.
    for (std::size_t row = 0; row < rig.residual.RowCount(); ++row) cells.push_back(rig.residual.Cell(row, column));
    return cells;
  }

  fakes::ProcessMonitorRig rig;
  fakes::FakeProcesses& processes = rig.desktop.processes;
};

TEST_F(LimitedChildPassTest, ALimitedEntryEndsOnlyItsFolderAndANameOnlyEntryEndsEither) {
  rig.StartMonitoring();
  // The other folder's process comes first in the snapshot, where a look by name starts.
  const std::uint32_t otherHelper = processes.Start("helper.exe", R"(C:\Other\helper.exe)");
  const std::uint32_t appHelper = processes.Start("helper.exe", R"(C:\App\helper.exe)");
  const std::uint32_t otherAgent = processes.Start("agent.exe", R"(C:\Other\agent.exe)");
  const std::uint32_t appAgent = processes.Start("agent.exe", R"(C:\App\agent.exe)");
  // The limit as another build of ours would have read it: another letter case, the long-path prefix.
  AddRule("助手：helper.exe*代理：agent.exe", {{"HELPER.EXE", R"(\\?\c:\app\HELPER.exe)"}});
  // main.exe is not running, so this pass ends children.
  rig.monitor.RunResidualPass();
  // The limited helper entry skips otherHelper, even though it comes first, and ends appHelper.
  // The agent entry has no limit, so it ends the first agent by name: otherAgent.
  EXPECT_EQ(processes.terminated, (std::vector<std::uint32_t>{appHelper, otherAgent}));
  EXPECT_EQ(Column(kResidualPathColumn), (std::vector<std::string>{R"(C:\App\helper.exe)", R"(C:\Other\agent.exe)"}));
  // The limit column shows the stored text as written, or kChildAnyPath for an entry that has no
  // limit.
  EXPECT_EQ(Column(kResidualLimitColumn), (std::vector<std::string>{R"(\\?\c:\app\HELPER.exe)", text::kChildAnyPath}));
  // The log names each ended process by its entry's title.
  EXPECT_EQ(rig.log.messages, (std::vector<std::string>{"     终结进程 助手", "     终结进程 代理"}));

  rig.monitor.RunResidualPass();
  // The same entry ends another process of its name on each pass: appAgent now.
  EXPECT_EQ(processes.terminated, (std::vector<std::uint32_t>{appHelper, otherAgent, appAgent}))
      << "the name-only entry takes the next process of its name on the next pass";
  // Only otherHelper runs under that name, and it is outside the limit.
  EXPECT_EQ(Column(kResidualPathColumn).front(), text::kChildNotRunning)
      << "the limited entry's process is gone, whatever else of its name runs";
  // A third pass ends nothing new.
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated.size(), 3u);
  EXPECT_EQ(processes.running.size(), 1u);
  EXPECT_EQ(processes.running[0].processId, otherHelper) << "the other folder's helper keeps running";
  // Three, in step with the three processes ended.
  EXPECT_EQ(rig.monitor.CloseCount(), 3u);
}

TEST_F(LimitedChildPassTest, ASysnativePathIsTheSystem32OneItStandsFor) {
  rig.StartMonitoring();
  const std::uint32_t tool = processes.Start("tool.exe", R"(C:\Windows\System32\tool.exe)");
  // A limit through Sysnative matches the process running from System32.
  AddRule("工具：tool.exe", {{"tool.exe", R"(C:\Windows\Sysnative\tool.exe)"}});
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{tool});
}

TEST_F(LimitedChildPassTest, AProcessWhosePathCannotBeReadIsNeverEndedForALimitedEntryAndThatIsLoggedOnce) {
  rig.StartMonitoring();
  // An empty path is the fake's way of making the path unreadable.
  processes.Start("helper.exe", "");  // its path cannot be read
  AddRule("助手：helper.exe", {{"helper.exe", R"(C:\App\helper.exe)"}});
  rig.monitor.RunResidualPass();
  rig.monitor.RunResidualPass();
  // Not even attempted, over both passes.
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_EQ(Column(kResidualPathColumn), std::vector<std::string>{text::kChildNotRunning});
  // Only one message across two passes.
  EXPECT_EQ(rig.log.messages, std::vector<std::string>{"     无法读取进程路径，未终结 helper.exe"});
  EXPECT_EQ(rig.monitor.CloseCount(), 0u);

  // One whose path is read and matches is ended, the unreadable one still spared.
  const std::uint32_t readable = processes.Start("helper.exe", R"(C:\App\helper.exe)");
  rig.monitor.RunResidualPass();
  // Only the readable one is attempted.
  EXPECT_EQ(processes.attempts, std::vector<std::uint32_t>{readable});
}

TEST_F(LimitedChildPassTest, ALimitedEntryWaitsForItsMainProgramAndWhileNotMonitoringEndsNothing) {
  const std::uint32_t helper = processes.Start("helper.exe", R"(C:\App\helper.exe)");
  processes.Start("unread.exe", "");
  // Both entries are limited. The helper's path matches, and unread.exe's path cannot be read.
  AddRule("助手：helper.exe*未知：unread.exe", {{"helper.exe", R"(C:\App\helper.exe)"}, {"unread.exe", R"(C:\App\unread.exe)"}});
  // With monitoring stopped, the pass only fills the list.
  rig.monitor.StopProcessMonitoring();
  // Cleared so that only this pass's messages are checked.
  rig.log.messages.clear();
  rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_TRUE(rig.log.messages.empty()) << "nothing would have been ended, so nothing was held back";
  // The list still shows the matching process's path while nothing ends.
  EXPECT_EQ(Column(kResidualPathColumn).front(), R"(C:\App\helper.exe)");

  rig.StartMonitoring();
  processes.Start("main.exe", R"(C:\App\main.exe)");
  // Monitoring again, but main.exe runs, so the limited entries wait.
  rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty()) << "the main program runs";
  // Nothing was logged about the unreadable path either, as no ending was due.
  EXPECT_TRUE(rig.log.messages.empty());
  (void)helper;
}

TEST_F(LimitedChildPassTest, ALimitedEntryNeverEndsAProtectedProcessOrTheProgramItself) {
  rig.StartMonitoring();
  processes.Start("explorer.exe", R"(C:\Windows\explorer.exe)");
  // The program's own process is what desktop.self names.
  rig.desktop.self.processId = processes.Start("Vantrel.exe", R"(C:\Program Files\Vantrel\Vantrel.exe)");
  AddRule("壳：explorer.exe*自己：Vantrel.exe",
          {{"explorer.exe", R"(C:\Windows\explorer.exe)"}, {"Vantrel.exe", R"(C:\Program Files\Vantrel\Vantrel.exe)"}});
  rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty());
  // Only explorer.exe is logged as protected; the program's own process is skipped without a
  // message.
  EXPECT_EQ(rig.log.messages, std::vector<std::string>{"     受保护进程，未终结 explorer.exe"});
}

TEST_F(LimitedChildPassTest, PathsAreReadOnlyForListedNamesAndOncePerProcess) {
  rig.StartMonitoring();
  // With main.exe running nothing ends, but the pass still resolves paths for the list.
  processes.Start("main.exe", R"(C:\App\main.exe)");  // the main program runs: nothing ends
  // Five processes that no entry lists; their paths must never be read.
  for (int i = 0; i < 5; ++i) processes.Start("other" + std::to_string(i) + ".exe", R"(C:\x.exe)");
  processes.Start("helper.exe", R"(C:\Other\helper.exe)");
  processes.Start("helper.exe", R"(C:\App\helper.exe)");
  AddRule("助手：helper.exe", {{"helper.exe", R"(C:\App\helper.exe)"}});
  AddRule("又一个：helper.exe", {{"helper.exe", R"(C:\Other\helper.exe)"}});
  // Counts from here, past any snapshots taken while setting up.
  const int snapshots = processes.snapshots;
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.snapshots - snapshots, 1) << "one process table a pass";
  // Two entries ask about helper.exe, but each of the two processes' paths is read once.
  EXPECT_EQ(processes.pathReads, 2) << "the two helpers, each once, though two entries asked";
  // A new process changes the table, so the next pass works it out again.
  processes.Start("late.exe", R"(C:\late.exe)");  // a change, so the next pass builds again
  rig.monitor.RunResidualPass();
  // late.exe is not listed, and the helpers' paths are known already, so no new reads.
  EXPECT_EQ(processes.pathReads, 2) << "paths of processes still running are known";
  // Each limited entry's row shows the helper at its own path, though neither was ended.
  EXPECT_EQ(Column(kResidualPathColumn), (std::vector<std::string>{R"(C:\App\helper.exe)", R"(C:\Other\helper.exe)"}));
}

// ---------------------------------------------------------------- the editor's list

TEST(ChildPicking, EntriesAreAddedAfterWhatWasTypedAndTakenOutByName) {
  // A new entry is title：name with the full-width colon.
  EXPECT_EQ(WithChildEntry("", "更新", "update.exe"), "更新：update.exe");
  EXPECT_EQ(WithChildEntry("托盘:tray.exe", "更新", "update.exe"), "托盘:tray.exe*更新：update.exe");
  // A trailing * is reused rather than doubled.
  EXPECT_EQ(WithChildEntry("托盘：tray.exe*", "更新", "update.exe"), "托盘：tray.exe*更新：update.exe");
  // The name is listed already, ignoring case, so the text is left as it is.
  EXPECT_EQ(WithChildEntry("升级：UPDATE.EXE", "更新", "update.exe"), "升级：UPDATE.EXE") << "listed already";
  // Every entry naming update.exe, in any case, is removed. Other pieces, even one without a
  // colon, stay.
  EXPECT_EQ(WithoutChildEntries("托盘:tray.exe*更新：Update.exe*又：update.exe*注释", "update.exe"), "托盘:tray.exe*注释");
  EXPECT_EQ(WithoutChildEntries("更新：update.exe", "update.exe"), "");
  // Either colon counts, and the name is compared ignoring case.
  EXPECT_TRUE(RuleTextLists("a：x.exe*b:Y.EXE", "y.exe"));
  EXPECT_FALSE(RuleTextLists("y.exe", "y.exe")) << "an entry without a colon names no process";
  const ChildCandidate described{.name = "upd.exe", .description = " 更新*服务：程序:x\x01 "};
  // Spaces at both ends, *, both colons and control characters are dropped from the description.
  EXPECT_EQ(EntryLabel(described), "更新服务程序x") << "nothing the rule text reads as a separator";
  // Nothing is left after the cleaning, so the name is used.
  EXPECT_EQ(EntryLabel({.name = "upd.exe", .description = " * "}), "upd.exe");
  EXPECT_EQ(EntryLabel({.name = "upd.exe"}), "upd.exe");
}

class EditorChildListTest : public ::testing::Test {
 protected:
  EditorChildListTest() {
    desktop.view.visible = 1;
    // player.exe is the main program. Its window and children are what a capture finds.
    main = processes.Start("player.exe", R"(C:\Player\player.exe)");
    window = desktop.windows.Add({0, main, 1, "播放器", "PlayerWnd", {0, 0, 600, 400}});
    processes.windowPaths[window] = R"(C:\Player\player.exe)";
    update = processes.StartChildOf(main, "update.exe", R"(C:\Player\update.exe)");
    tray = processes.StartChildOf(main, "tray.exe", R"(C:\Player\tray.exe)");
    // crash.exe is a grandchild, under update.exe.
    processes.StartChildOf(update, "crash.exe", R"(C:\Player\bin\crash.exe)");
    // explorer.exe is a child too, but a protected one.
    processes.StartChildOf(main, "explorer.exe", R"(C:\Windows\explorer.exe)");
    // Same name as the child, but not in the player's tree, so it must not be listed.
    processes.Start("update.exe", R"(C:\Other\update.exe)");  // not started by the player
    // The label used when update.exe is ticked.
    desktop.versions.SetFileDescription(R"(C:\Player\update.exe)", "播放器更新");
  }
  static std::vector<std::string> Names(const fakes::FakeProcessEditorView& view) {
    std::vector<std::string> names;
    for (const ChildRow& row : view.children) names.push_back(row.name);
    return names;
  }

  fakes::ProcessEditorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  fakes::FakeProcesses& processes = desktop.processes;
  std::uint32_t main = 0, update = 0, tray = 0;
  WindowHandle window = 0;
};

TEST_F(EditorChildListTest, ACaptureListsTheTreeAndTicksWriteEntriesLimitedToTheirPaths) {
  rig.desktop.dialogs.answers = {true};
  rig.Run([&](ProcessEditorEvents& editor, fakes::FakeProcessEditorView& view) {
    EXPECT_TRUE(view.children.empty()) << "nothing captured yet";
    view.SetField(ProcessField::进程规则文本, "托盘：tray.exe");  // typed before the capture
    rig.Capture(editor, window);
    // Depth first: crash.exe right after update.exe, its parent. The unrelated update.exe is
    // absent.
    EXPECT_EQ(Names(view), (std::vector<std::string>{"update.exe", "crash.exe", "tray.exe", "explorer.exe"}));
    ASSERT_EQ(view.children.size(), 4u);
    EXPECT_EQ(view.children[0].description, "播放器更新");
    EXPECT_EQ(view.children[0].path, R"(C:\Player\update.exe)");
    EXPECT_EQ(view.children[1].depth, 2);
    // Entries already in the typed text show ticked on capture.
    EXPECT_TRUE(view.children[2].picked) << "the typed entry shows ticked";
    EXPECT_FALSE(view.children[2].limited) << "a typed entry is not limited";
    // Only the protected process carries the tip.
    EXPECT_EQ(view.children[3].protectedTip, text::kChildProtectedTip);
    EXPECT_TRUE(view.children[0].protectedTip.empty());

    editor.OnChildPicked(0, true);
    editor.OnChildPicked(1, true);
    // Each tick appends an entry labelled by the description, or by the name when there is none:
    // crash.exe：crash.exe.
    EXPECT_EQ(view.Field(ProcessField::进程规则文本), "托盘：tray.exe*播放器更新：update.exe*crash.exe：crash.exe");
    EXPECT_TRUE(view.children[0].picked);
    // A ticked entry is limited to the path it was seen at unless unticked.
    EXPECT_TRUE(view.children[0].limited) << "limited by default";
    editor.OnChildPicked(3, true);
    EXPECT_FALSE(view.children[3].picked) << "a protected process cannot be ticked";
    // crash.exe keeps its entry but loses its limit.
    editor.OnChildLimited(1, false);
    EXPECT_FALSE(view.children[1].limited);
    // Unticking removes the entry typed before the capture.
    editor.OnChildPicked(2, false);
    EXPECT_EQ(view.Field(ProcessField::进程规则文本), "播放器更新：update.exe*crash.exe：crash.exe");
  });
  const std::vector<ProcessRule> stored = rig.Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].processName, "player.exe");
  EXPECT_EQ(stored[0].ruleText, "播放器更新：update.exe*crash.exe：crash.exe");
  // Only update.exe is stored with a limit: crash.exe was unlimited and tray.exe was unticked.
  EXPECT_EQ(stored[0].childPaths, (ChildPaths{{"update.exe", R"(C:\Player\update.exe)"}}));
}

TEST_F(EditorChildListTest, ModifyModeListsTheRunningTreeWithTheRulesLimitsAndRefreshReadsItAgain) {
  ProcessRule rule = Process({"播放器", "player.exe", "更新：update.exe*托盘：tray.exe", R"(C:\Player\player.exe)"});
  SetChildPath(rule.childPaths, "update.exe", R"(C:\Player\update.exe)");
  // The stored copy is what the editor opens in modify mode.
  const ProcessRule opened = rig.StoreRule(rule);
  rig.desktop.dialogs.answers = {true};
  rig.Run(
      [&](ProcessEditorEvents& editor, fakes::FakeProcessEditorView& view) {
        ASSERT_EQ(view.children.size(), 4u);
        // The stored limit shows on update.exe's row.
        EXPECT_TRUE(view.children[0].picked && view.children[0].limited);
        // tray.exe is listed in the rule text but has no limit.
        EXPECT_TRUE(view.children[2].picked && !view.children[2].limited);
        // A new grandchild that the open list does not show yet.
        processes.StartChildOf(tray, "late.exe", R"(C:\Player\late.exe)");
        EXPECT_EQ(view.children.size(), 4u) << "the list is read when asked, not on its own";
        editor.OnRefreshChildren();
        // late.exe appears under tray.exe, its parent.
        EXPECT_EQ(Names(view),
                  (std::vector<std::string>{"update.exe", "crash.exe", "tray.exe", "late.exe", "explorer.exe"}));
        // Limiting takes the path of the process in the list.
        editor.OnChildLimited(2, true);  // tray.exe limited to where it runs
      },
      &opened, {.mode = EditorMode::kModify});
  const std::vector<ProcessRule> stored = rig.Stored();
  ASSERT_EQ(stored.size(), 1u);
  // Stored in name order: tray before update.
  EXPECT_EQ(stored[0].childPaths,
            (ChildPaths{{"tray.exe", R"(C:\Player\tray.exe)"}, {"update.exe", R"(C:\Player\update.exe)"}}));
}

// The path query of a tick dispatches messages, so the button may come up inside the tick,
// before it has written the main program's name: the tree is read once the tick is done.
TEST_F(EditorChildListTest, AReleaseInsideATickListsTheTreeOfTheProgramThatTickCaptured) {
  // The capture then ends with the dialog's answer.
  rig.desktop.dialogs.answers = {true};  // closed without a rule text: the capture given up
  rig.Run([&](ProcessEditorEvents& editor, fakes::FakeProcessEditorView& view) {
    editor.OnIconPress();
    desktop.pointer.windowAtCursor = window;
    // The release runs inside the tick's message dispatch. The hook clears itself first, so it
    // fires only once.
    desktop.eventLoop.duringDispatch = [&] {
      desktop.eventLoop.duringDispatch = nullptr;
      editor.OnIconRelease();
    };
    editor.OnTick();
    // The tick still writes the main program's name, though the release came in the middle of it.
    EXPECT_EQ(view.Field(ProcessField::进程窗口名称), "player.exe");
    // The tree listed is that of the program the tick captured.
    EXPECT_EQ(Names(view), (std::vector<std::string>{"update.exe", "crash.exe", "tray.exe", "explorer.exe"}));
  });
}

TEST_F(EditorChildListTest, AnEntryTypedAwayTakesItsLimitWithIt) {
  rig.desktop.dialogs.answers = {true};
  rig.Run([&](ProcessEditorEvents& editor, fakes::FakeProcessEditorView& view) {
    rig.Capture(editor, window);
    editor.OnChildPicked(0, true);
    // tray.exe was not typed here, so ticking adds it, limited.
    editor.OnChildPicked(2, true);
    // Removing the update entry by hand also drops its limit when the rule is stored.
    view.SetField(ProcessField::进程规则文本, "托盘：tray.exe");  // the user deletes the update entry by hand
  });
  const std::vector<ProcessRule> stored = rig.Stored();
  ASSERT_EQ(stored.size(), 1u);
  // Only tray.exe's limit remains, because its entry is still in the text.
  EXPECT_EQ(stored[0].childPaths, (ChildPaths{{"tray.exe", R"(C:\Player\tray.exe)"}}));
}

}  // namespace
}  // namespace vantrel
