/*
 * Checks how stored rule texts become typed rules and how the rule store writes them. The first
 * part calls pure functions: ParseSizeText's strict size grammar, PopupRuleFromValues and
 * ValuesOf, which read a row of cells and give back the same cells, and the reading of a process
 * rule's child entries. The second part runs a RuleStore over a RuleDatabase connected to a
 * freshly created file in a temporary folder. Those tests cover record numbering, bound values,
 * all-or-nothing batches and the fault reported after the file disappears.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/rule_fixtures.h"
#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "storage/rule_store.h"
#include "storage/rule_values.h"

namespace vantrel {

using namespace fixtures;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- reading a rule's values

TEST(RuleValues, SizesAreTwoWholeNumbersAroundTheSeparatorAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<WindowSize> size;
  };
  // Only digits, " x ", digits is accepted, with both numbers within int: 2147483647 passes and
  // one more fails. Blanks around the text, an upper-case X, a missing blank, signs, a leading
  // zero on a non-zero number, a missing number and full-width digits are all refused.
  const Case cases[] = {
      {"400 x 300", WindowSize{400, 300}},
      {"0 x 0", WindowSize{0, 0}},
      {"1 x 2147483647", WindowSize{1, 2147483647}},
      {"1 x 2147483648", std::nullopt},  // past an int
      {"400x300", std::nullopt},
      {"400 X 300", std::nullopt},
      {" 400 x 300", std::nullopt},
      {"400 x 300 ", std::nullopt},
      {"0400 x 300", std::nullopt},  // never written for a window
      {"-1 x 300", std::nullopt},
      {"+1 x 300", std::nullopt},
      {"400 x ", std::nullopt},
      {"", std::nullopt},
      {"４００ x ３００", std::nullopt},  // full-width digits
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSizeText(c.text), c.size) << c.text;
}

// The expected reading of one row. A title or className of nullopt means any value matches;
// anySize and exactSize describe the size match.
struct PopupReading {
  const char* what;
  PopupValues values;
  std::optional<std::string> title, className;
  bool anySize;
  std::optional<WindowSize> exactSize;
  PopupAction action;
  bool namesTarget;
};

TEST(RuleValues, APopupRuleReadsAsItActsAndWritesBackAsItWasStored) {
  // An empty cell means any title or class. 未知窗口 means the empty title. "0 x 0" means any size,
  // while a size that cannot be read, even an empty one, gives neither any size nor an exact size,
  // so it matches nothing. NamesTarget needs a non-empty title or a class.
  const PopupReading cases[] = {
      {"a captured rule", {"Ad", "AdWnd", "400 x 300", "关闭", "C:\\a.exe"}, "Ad", "AdWnd", false, WindowSize{400, 300},
       PopupAction::kClose, true},
      {"未知窗口 is a window without a title", {"未知窗口", "AdWnd", "0 x 0", "隐藏", ""}, "", "AdWnd", true,
       std::nullopt, PopupAction::kHide, true},
      {"empty cells take any title and class", {"", "", "0 x 0", "关闭", ""}, std::nullopt, std::nullopt, true,
       std::nullopt, PopupAction::kClose, false},
      {"未知窗口 alone names nothing", {"未知窗口", "", "0 x 0", "关闭", ""}, "", std::nullopt, true, std::nullopt,
       PopupAction::kClose, false},
      {"a title alone names its window", {"Ad", "", "0 x 0", "关闭", ""}, "Ad", std::nullopt, true, std::nullopt,
       PopupAction::kClose, true},
      {"a size that is no size matches no window", {"Ad", "", "big", "关闭", ""}, "Ad", std::nullopt, false,
       std::nullopt, PopupAction::kClose, true},
      {"an empty size is no size either", {"Ad", "", "", "关闭", ""}, "Ad", std::nullopt, false, std::nullopt,
       PopupAction::kClose, true},
  };
  for (const PopupReading& c : cases) {
    // 7 stands for the record number handed to the reader; the rule must keep it unchanged.
    const PopupRule rule = PopupRuleFromValues(c.values, 7);
    EXPECT_EQ(rule.title, c.title) << c.what;
    EXPECT_EQ(rule.className, c.className) << c.what;
    EXPECT_EQ(rule.size.Any(), c.anySize) << c.what;
    EXPECT_EQ(rule.size.exact, c.exactSize) << c.what;
    EXPECT_EQ(rule.action, c.action) << c.what;
    EXPECT_EQ(rule.NamesTarget(), c.namesTarget) << c.what;
    EXPECT_EQ(rule.record, 7) << c.what;
    // ValuesOf gives back the original cells, including 未知窗口, "big" and the empty size, so saving
    // a rule that was read does not change what earlier versions wrote.
    EXPECT_EQ(ValuesOf(rule), c.values) << c.what << ": written back unchanged";
  }
}

// Only the exact text 隐藏 hides. A trailing blank, another case or another word all close, but the
// text is kept so that it can be shown and saved again.
TEST(RuleValues, EveryActionButHideClosesAndAnUnknownOneIsKeptAsItCame) {
  for (const char* action : {"关闭", "", "close", "隐藏 ", "Hide", "隐藏窗口"}) {
    const PopupRule rule = Popup({"Ad", "C", "0 x 0", action, ""});
    EXPECT_EQ(rule.action, PopupAction::kClose) << action;
    EXPECT_EQ(ValuesOf(rule)[3], action) << action << ": shown and stored again as it came";
  }
  const PopupRule hide = Popup({"Ad", "C", "0 x 0", "隐藏", ""});
  EXPECT_EQ(hide.action, PopupAction::kHide);
  EXPECT_FALSE(hide.unreadableAction);
  // Both rules close, yet SameRule tells them apart by their stored action texts.
  EXPECT_FALSE(Popup({"Ad", "C", "0 x 0", "关闭", ""}).SameRule(Popup({"Ad", "C", "0 x 0", "", ""})));
}

TEST(RuleValues, AProcessRuleKeepsItsTextAndReadsItsEntriesOnce) {
  // Entries are separated by '*', and the label and the name are separated by a full-width or an
  // ASCII colon. The empty entries from "**" and from the trailing '*' are skipped. The children
  // are read once, when the rule is built, while the rule text itself is kept verbatim.
  const ProcessRule rule = Process({"播放器", "player.exe", "更新：update.exe**托盘:tray.exe*", "C:\\p.exe"}, 3);
  EXPECT_EQ(ValuesOf(rule), (ProcessValues{"播放器", "player.exe", "更新：update.exe**托盘:tray.exe*", "C:\\p.exe"}));
  EXPECT_EQ(rule.children, (std::vector<ChildEntry>{{"更新", "update.exe"}, {"托盘", "tray.exe"}}));
  EXPECT_EQ(rule.record, 3);
}

// ---------------------------------------------------------------- the store

class RuleStoreTest : public ::testing::Test {
 protected:
  // Each test gets a newly created database file. A failed ASSERT in SetUp stops the test before
  // the test body runs.
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel_store_");
    fs::create_directories(m_folder);
    const std::string path = PathToUtf8(m_folder / "rules.mdb");
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(path));
    ASSERT_TRUE(db.ConnectDatabase(path));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  fs::path m_folder;
  RuleDatabase db;
  // Members are initialised in declaration order, so db is constructed before the store that is
  // given it.
  RuleStore store{db};
};

// In a new file, record numbers start at 1 in the order of insertion. PopupRows reads the stored
// cells as they are, not through the typed reading.
TEST_F(RuleStoreTest, RulesComeBackTypedWithTheirRecordNumbers) {
  ASSERT_TRUE(store.Add(Popup({"Ad", "AdWnd", "400 x 300", "隐藏", "C:\\a.exe"})));
  ASSERT_TRUE(store.Add(Popup({"未知窗口", "Other", "0 x 0", "关闭", ""})));
  ASSERT_TRUE(store.Add(Process({"播放器", "player.exe", "更新：update.exe", "C:\\p.exe"})));
  const std::vector<PopupRule> popups = store.LoadPopupRules().value();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].record, 1);
  EXPECT_EQ(popups[1].record, 2);
  EXPECT_EQ(popups[0].size.exact, (WindowSize{400, 300}));
  EXPECT_EQ(popups[0].action, PopupAction::kHide);
  EXPECT_EQ(popups[1].title, std::optional<std::string>(""));
  const std::vector<ProcessRule> processes = store.LoadProcessRules().value();
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_EQ(processes[0].children, (std::vector<ChildEntry>{{"更新", "update.exe"}}));
  // What the file holds is the values as an earlier version wrote them.
  EXPECT_EQ(PopupRows(db), (std::vector<PopupRow>{{"Ad", "AdWnd", "400 x 300", "隐藏", "C:\\a.exe"},
                                                  {"未知窗口", "Other", "0 x 0", "关闭", ""}}));
}

// The texts contain a quote, a statement separator, a comment marker and placeholder-like tokens.
// Both rows must come back exactly as given and "keep" must survive, which would fail if the text
// were pasted into the SQL. Change on record 2 replaces only that row.
TEST_F(RuleStoreTest, ValuesAreBoundSoNoneCanEndItsStatement) {
  const std::string hostile = "x'); delete from 弹窗拦截; --";
  ASSERT_TRUE(store.Add(Popup({"keep", "C", "0 x 0", "关闭", ""})));
  ASSERT_TRUE(store.Add(Popup({hostile, hostile + "?1", "0 x 0", "关闭", "?2 :a @b $c"})));
  ASSERT_TRUE(store.Change(Popup({hostile, "C2", "0 x 0", "隐藏", "' or 1=1 --"}, 2)));
  const std::vector<PopupRow> rows = PopupRows(db);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].title, "keep");
  EXPECT_EQ(rows[1], (PopupRow{hostile, "C2", "0 x 0", "隐藏", "' or 1=1 --"}));
}

// The 256-character title fails with kTooLong, and the first rule is rolled back with it. An empty
// batch succeeds. DeleteProcessRules takes record numbers, here the 1 and 2 given to the two
// process rules.
TEST_F(RuleStoreTest, ManyRulesGoInOneTransactionOrNotAtAll) {
  const std::string tooLong(256, 'x');
  EXPECT_FALSE(store.AddAll(PopupRulesOf({{"one", "C", "0 x 0", "关闭", ""}, {tooLong, "C", "0 x 0", "关闭", ""}})));
  EXPECT_EQ(store.LastFault(), StatementFault::kTooLong);
  EXPECT_TRUE(PopupRows(db).empty()) << "the first rule went back out with the second";
  ASSERT_TRUE(store.AddAll(ProcessRulesOf({{"a", "a.exe", "x：y.exe", ""}, {"b", "b.exe", "", ""}})));
  ASSERT_TRUE(store.AddAll(std::vector<ProcessRule>{}));
  EXPECT_EQ(ProcessRows(db).size(), 2u);
  EXPECT_TRUE(store.DeleteProcessRules({1, 2}));
  EXPECT_TRUE(ProcessRows(db).empty());
}

// After the file is removed, every write fails with kFileMissing. Deleting record 0, which does
// not exist, still reports the missing file and not the missing record.
TEST_F(RuleStoreTest, AFileGoneMeanwhileFailsEveryWriteWithItsCause) {
  ASSERT_TRUE(store.Add(Popup({"Ad", "C", "0 x 0", "关闭", ""})));
  fs::remove(m_folder / "rules.mdb");
  EXPECT_FALSE(store.Add(Popup({"Ad", "C", "0 x 0", "关闭", ""})));
  EXPECT_EQ(store.LastFault(), StatementFault::kFileMissing);
  EXPECT_FALSE(store.DeletePopupRule(0)) << "no record, and the file is gone: the file is what the user hears";
  EXPECT_EQ(store.LastFault(), StatementFault::kFileMissing);
}

}  // namespace
}  // namespace vantrel
