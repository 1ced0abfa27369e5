// 启用: every rule of the user's can be switched off and on from its list. A switched-off rule
// acts on nothing (the pop-up passes, the hook's table, the editor's count, the leftover
// pass), says so in the list, and stays off across a restart; a file written before the
// switch existed opens with every rule on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/list_columns.h"
#include "fakes/fake_desktop.h"
#include "fakes/rule_fixtures.h"
#include "fakes/statement_texts.h"
#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "popup/held_back_rules.h"
#include "popup/match_preview.h"
#include "popup/popup_match.h"
#include "popup/window_guard.h"
#include "process/residual_pass.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;

std::string Lower(const std::string& text) {
  std::string folded = text;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// Takes the rule by value, so the caller's copy stays on. Each pass then differs from the other
// only in the switch.
PopupRule Off(PopupRule rule) {
  rule.enabled = false;
  return rule;
}

// ---------------------------------------------------------------- what a switched-off rule does

TEST(RuleSwitch, ASwitchedOffPopUpRuleTakesNoWindowInTheIndexTheHooksTableOrTheEditorsCount) {
  fakes::FakeDesktop desktop;
  desktop.windows.Add({0, 5, 1, "Ad", "AdClass"});
  const PopupRule on = Popup({"Ad", "AdClass", "0 x 0", "关闭", ""});
  WindowGuard guard{{.windows = desktop.windows, .processes = desktop.processes, .self = desktop.self}};
  // The same checks run twice, once with the rule on and once off. Each expectation is 1 when on
  // and 0 when off, so the switch alone explains any difference.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "on" : "off");
    const PopupRule rule = enabled ? on : Off(on);
    const PopupRules rules = ListOf(std::vector<PopupRule>{rule});
    // A new index on each pass means Update sees only this pass's rule, and nothing indexed while
    // the rule was on is left over.
    PopupRuleIndex index;
    index.Update(rules, desktop.windows);
    EXPECT_EQ(index.Match(desktop.windows.TopWindowNames(), desktop.windows, &guard).size(), enabled ? 1u : 0u);
    EXPECT_EQ(index.RowsFor(desktop.windows.TopWindowNames()[0], desktop.windows, &guard).size(), enabled ? 1u : 0u);
    // The held-back rules built from the same list must also leave out the switched-off rule.
    EXPECT_EQ(HeldBackRulesOf(rules, Lower).size(), enabled ? 1u : 0u);
    // The editor's preview count for the rule must fall to zero when it is off, even though the
    // window still fits its title and class.
    EXPECT_EQ(PreviewMatches(rule, desktop.windows, guard).windows, enabled ? 1u : 0u);
  }
}

// One child.exe is running, and the rule's text names child.exe after the full-width colon. A rule
// that is on therefore finds exactly one leftover.
TEST(RuleSwitch, ASwitchedOffProcessRuleNeitherListsNorEndsItsChildren) {
  fakes::FakeDesktop desktop;
  desktop.processes.Start("child.exe", "C:\\App\\child.exe");
  ProcessRule rule = Process({"窗口", "main.exe", "助手：child.exe", ""});
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "on" : "off");
    // The same rule object is reused, so each pass sets the switch explicitly rather than relying
    // on its earlier value.
    rule.enabled = enabled;
    // The table and lookups are built anew on each pass, so the row from the on pass cannot be
    // counted in the off pass.
    TableModel residual = MakeResidualTable();
    FreshLookups lookups(desktop.processes, desktop.self.ProcessId());
    int ended = 0;
    // The callback runs once for each process the pass would end. Counting calls shows whether a
    // switched-off rule still ends anything.
    BuildResidualTable({rule}, residual, lookups, true, [&](const ProcessRule&, const std::string&) { ++ended; });
    EXPECT_EQ(residual.RowCount(), enabled ? 1u : 0u);
    EXPECT_EQ(ended, enabled ? 1 : 0);
  }
}

// ---------------------------------------------------------------- stored with the rule

class RuleSwitchStorageTest : public ::testing::Test {
 protected:
  RuleSwitchStorageTest() {
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  ~RuleSwitchStorageTest() override { fs::remove_all(m_folder); }
  // The database calls take a std::string path, so the filesystem path is converted to UTF-8 here.
  std::string Path() const { return PathToUtf8(m_folder / "rules.mdb"); }

  fs::path m_folder = fakes::TestFolder("vantrel-rule-switch-");
};

TEST_F(RuleSwitchStorageTest, TheSwitchIsKeptWithTheRuleAndSurvivesARestart) {
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
  {
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Path()));
    RuleStore store(db);
    ASSERT_TRUE(store.Add(Popup({"a", "C", "0 x 0", "关闭", ""})));
    ASSERT_TRUE(store.Add(Popup({"b", "C", "0 x 0", "关闭", ""})));
    ASSERT_TRUE(store.Add(Process({"w", "main.exe", "x：y.exe", ""})));
    // The test relies on loading in insertion order, so index 0 is "a" and index 1 is "b".
    const auto popups = store.LoadPopupRules().value();
    EXPECT_TRUE(popups[0].enabled && popups[1].enabled) << "a new rule acts";
    // The switch is addressed by the stored record, not by the rule's position in the loaded list.
    ASSERT_TRUE(store.SetEnabled<PopupRule>(popups[1].record, false));
    ASSERT_TRUE(store.SetEnabled<ProcessRule>(store.LoadProcessRules().value()[0].record, false));
    // Changing the rule's values keeps it off.
    PopupRule changed = popups[1];
    // Only the title changes, and the test checks that saving through Change leaves the stored
    // switch off.
    changed.title = "b2";
    ASSERT_TRUE(store.Change(changed));
    EXPECT_FALSE(store.SetEnabled<PopupRule>(0, true)) << "no record, no rule";
  }
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  RuleStore store(db);
  const auto popups = store.LoadPopupRules().value();
  // Both rules are still there after the restart, so switching a rule off keeps it rather than
  // deleting it.
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_TRUE(popups[0].enabled);
  EXPECT_FALSE(popups[1].enabled);
  EXPECT_EQ(popups[1].title, "b2");
  EXPECT_FALSE(store.LoadProcessRules().value()[0].enabled);
  // The table takes nothing but on and off.
  EXPECT_FALSE(ExecuteText(db, "update 弹窗拦截 set 启用 = 2"));
}

TEST_F(RuleSwitchStorageTest, AFileWrittenBeforeTheSwitchOpensWithEveryRuleOn) {
  {
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Path()));
    // Both tables are dropped and rebuilt with the old layout, which has no 启用 column. Loading
    // must then supply the switch itself.
    ASSERT_TRUE(ExecuteText(db, "drop table 弹窗拦截"));
    ASSERT_TRUE(ExecuteText(db, "drop table 进程列表"));
    ASSERT_TRUE(ExecuteText(db,
        "create table 弹窗拦截(编号序列 integer primary key autoincrement, 窗口标题 text default '', "
        "窗口类名 text default '', 窗口大小 text default '', 拦截方式 text default '', 弹窗来源 text default '', "
        "命中次数 integer not null default 0, 最近命中 text default '')"));
    ASSERT_TRUE(ExecuteText(db,
        "create table 进程列表(编号序列 integer primary key autoincrement, 主程序名 text default '', "
        "进程名称 text default '', 规则文本 text default '', 文件路径 text default '')"));
    ASSERT_TRUE(ExecuteText(db, "insert into 弹窗拦截(窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源,命中次数) "
                                "values ('广告','AdWnd','0 x 0','关闭','',3)"));
    ASSERT_TRUE(ExecuteText(db, "insert into 进程列表(主程序名,进程名称,规则文本,文件路径) "
                                "values ('播放器','player.exe','更新：update.exe','')"));
  }
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  RuleStore store(db);
  const auto popups = store.LoadPopupRules().value();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(popups[0].enabled);
  EXPECT_EQ(popups[0].hits.count, 3u) << "nothing else of the row changes";
  const auto processes = store.LoadProcessRules().value();
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_TRUE(processes[0].enabled);
  // The added column switches like a new file's.
  ASSERT_TRUE(store.SetEnabled<PopupRule>(popups[0].record, false));
  EXPECT_FALSE(store.LoadPopupRules().value()[0].enabled);
}

// ---------------------------------------------------------------- the lists' 启用 cells

// The program on a storage folder of the test's own, with rules stored before it starts.
class RuleSwitchAppTest : public ::testing::Test {
 protected:
  // The nested folder is the one the app looks for under localAppData. Pointing the fake desktop
  // at m_folder makes App open this file, with whatever Store put there before App starts.
  RuleSwitchAppTest() {
    fs::remove_all(m_folder);
    fs::create_directories(Database().parent_path());
    EXPECT_TRUE(RuleDatabase::CreateDatabaseFile(PathToUtf8(Database())));
    desktop.files.localAppData = PathToUtf8(m_folder);
  }
  ~RuleSwitchAppTest() override { fs::remove_all(m_folder); }
  fs::path Database() const { return m_folder / "软件配置" / "Vantrel" / "Orvane数据库.mdb"; }
  // The connection is a local object, so it lives only for this call, and App afterwards opens the
  // file on its own.
  void Store(const std::vector<std::string>& statements) {
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(PathToUtf8(Database())));
    ASSERT_TRUE(ExecuteTexts(db, statements));
  }
  // The row of the list that shows the rule with `title` in `column`.
  static int RowOf(const TableModel& table, std::size_t column, const std::string& title) {
    for (std::size_t row = 0; row < table.RowCount(); ++row)
      if (table.Cell(row, column) == title) return static_cast<int>(row);
    return -1;
  }

  fs::path m_folder = fakes::TestFolder("vantrel-rule-switch-app-");
  fakes::FakeDesktop desktop;
};

TEST_F(RuleSwitchAppTest, AClickOnAPopUpRulesCellSwitchesItOffAndOnAndThePassFollows) {
  Store({AddPopupRuleStatement({"Ad", "AdClass", "0 x 0", "关闭", ""}),
         AddPopupRuleStatement({"Other", "OtherClass", "0 x 0", "关闭", ""})});
  App app(desktop.Ports());
  app.RunStartup();
  // A reference, so later reads see the app's own updates to the list after each click.
  TableModel& list = app.Model().弹窗拦截列表;
  list.SortBy(kPopupTitleColumn);
  list.SortBy(kPopupTitleColumn);  // descending: "Other" first, so a row is not its rule's index
  // "Ad" was stored first but sits at row 1. The click handler must therefore map the shown row to
  // its rule rather than treat the row as the rule's index.
  const int row = RowOf(list, kPopupTitleColumn, "Ad");
  ASSERT_EQ(row, 1);
  EXPECT_EQ(list.Cell(1, kPopupEnabledColumn), "是");

  app.OnListCellClick(ListId::弹窗拦截列表, row, kPopupTitleColumn);  // any other cell: nothing
  EXPECT_EQ(list.Cell(1, kPopupEnabledColumn), "是");
  app.OnListCellClick(ListId::弹窗拦截列表, row, kPopupEnabledColumn);
  // The row is looked up again, since switching may move the rule within the sorted list.
  const int after = RowOf(list, kPopupTitleColumn, "Ad");
  ASSERT_GE(after, 0);
  EXPECT_EQ(list.Cell(static_cast<std::size_t>(after), kPopupEnabledColumn), "已停用");
  EXPECT_EQ(list.Cell(static_cast<std::size_t>(RowOf(list, kPopupTitleColumn, "Other")), kPopupEnabledColumn), "是")
      << "only the clicked rule";

  // The window appears only after the switch-off, so the next pass of the monitor timer is the
  // first chance to act on it.
  const WindowHandle ad = desktop.windows.Add({0, 5, 1, "Ad", "AdClass"});
  app.OnTimer(TimerId::弹窗拦截监控);
  EXPECT_TRUE(desktop.windows.actions.empty()) << "a switched-off rule acts on nothing";

  // After a restart the rule is still off.
  {
    // A second desktop points at the same folder, so the restarted App reads the very file the
    // first App wrote the switch to.
    fakes::FakeDesktop again;
    again.files.localAppData = PathToUtf8(m_folder);
    App restarted(again.Ports());
    restarted.RunStartup();
    const TableModel& restartedList = restarted.Model().弹窗拦截列表;
    EXPECT_EQ(restartedList.Cell(static_cast<std::size_t>(RowOf(restartedList, kPopupTitleColumn, "Ad")),
                                 kPopupEnabledColumn),
              "已停用");
  }

  // A second click on the same cell switches the rule back on. The next pass then closes the
  // window, which the fake records as "close " followed by its handle.
  app.OnListCellClick(ListId::弹窗拦截列表, RowOf(list, kPopupTitleColumn, "Ad"), kPopupEnabledColumn);
  EXPECT_EQ(list.Cell(static_cast<std::size_t>(RowOf(list, kPopupTitleColumn, "Ad")), kPopupEnabledColumn), "是");
  app.OnTimer(TimerId::弹窗拦截监控);
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"close " + std::to_string(ad)});
}

TEST_F(RuleSwitchAppTest, AClickOnAProcessRulesCellSwitchesItOffAndOn) {
  Store({AddProcessRuleStatement({"窗口", "main.exe", "助手：child.exe", ""})});
  App app(desktop.Ports());
  app.RunStartup();
  const TableModel& list = app.Model().进程列表;
  ASSERT_EQ(list.RowCount(), 1u);
  EXPECT_EQ(list.Cell(0, kProcessEnabledColumn), "是");
  // The list has one rule, so row 0 is that rule regardless of sorting.
  app.OnListCellClick(ListId::进程列表, 0, kProcessEnabledColumn);
  EXPECT_EQ(list.Cell(0, kProcessEnabledColumn), "已停用");

  // The child starts only after the switch-off, so the next monitor pass is the first that could
  // end it.
  desktop.processes.Start("child.exe", "C:\\App\\child.exe");
  app.OnTimer(TimerId::软件进程监控);
  EXPECT_TRUE(desktop.processes.terminated.empty()) << "a switched-off rule ends nothing";
  EXPECT_EQ(app.Model().程序终结列表.RowCount(), 0u);

  app.OnListCellClick(ListId::进程列表, 0, kProcessEnabledColumn);
  EXPECT_EQ(list.Cell(0, kProcessEnabledColumn), "是");
  app.OnTimer(TimerId::软件进程监控);
  // Once switched back on, the same child is ended on the next pass.
  EXPECT_EQ(desktop.processes.terminated.size(), 1u);
}

TEST_F(RuleSwitchAppTest, AClickBeyondTheRulesOrOnTheResidualListDoesNothing) {
  Store({AddPopupRuleStatement({"Ad", "AdClass", "0 x 0", "关闭", ""})});
  App app(desktop.Ports());
  app.RunStartup();
  const std::string before = app.Model().弹窗拦截列表.Cell(0, kPopupEnabledColumn);
  // With one rule stored, row 5 lies past the end and row -1 before it. Neither click may change
  // the switch.
  app.OnListCellClick(ListId::弹窗拦截列表, 5, kPopupEnabledColumn);
  app.OnListCellClick(ListId::弹窗拦截列表, -1, kPopupEnabledColumn);
  // The residual list has no switch, so a click there leaves the pop-up rule as it was.
  app.OnListCellClick(ListId::程序终结列表, 0, kPopupEnabledColumn);
  EXPECT_EQ(app.Model().弹窗拦截列表.Cell(0, kPopupEnabledColumn), before);
  // None of these clicks opens a dialog either.
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

}  // namespace
}  // namespace vantrel
