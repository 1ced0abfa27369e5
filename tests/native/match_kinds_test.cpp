/*
 * Tests the popup rules' match kinds end to end: wildcard title patterns, the key that folds the
 * ways a program path is written, the rule index that finds windows for each kind, the list view's
 * match column, the upgrade of an older database, and rule files. The index tests build a
 * `PopupRuleIndex` from a one-rule or many-rule list, then ask it about windows held by
 * `fakes::FakeWindows` and programs held by `FakePrograms`. Storage tests build an old-shaped
 * table by hand before opening it through `RuleStore`. Rule-file tests write packs, read them
 * back, and check which input is refused and with what message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app/list_columns.h"
#include "app/rule_list_views.h"
#include "fakes/fake_version_info.h"
#include "fakes/fake_windows.h"
#include "fakes/rule_fixtures.h"
#include "fakes/statement_texts.h"
#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "popup/popup_match.h"
#include "platform/program_path.h"
#include "popup/title_pattern.h"
#include "storage/rule_pack.h"

namespace vantrel {

using namespace fixtures;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the title pattern

TEST(TitlePattern, StarAndQuestionMarkOverCharacters) {
  // One row of the table below: the pattern, the title tried against it, and whether they should
  // match.
  struct Case {
    const char* pattern;
    const char* title;
    bool matches;
  };
  const Case cases[] = {
      {"今日热点 *", "今日热点 12月13日", true},
      {"今日热点 *", "今日热点 ", true},             // "*" takes nothing too
      {"今日热点 *", "今日热点", false},              // but the blank is the pattern's
      {"您有 ? 条新消息", "您有 3 条新消息", true},
      {"您有 ? 条新消息", "您有 12 条新消息", false},  // "?" is one character
      {"您有 * 条新消息", "您有 12 条新消息", true},
      {"?热点", "今热点", true},                      // one Chinese character, not one byte
      {"??热点", "今热点", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"**", "x", true},
      {"", "", true},
      {"", "x", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"a*b", "ab", true},
      {"*ab", "aaab", true},                         // the star steps back as needed
      {"a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"🎉 *", "🎉 sale", true},
      {"?", "🎉", true},
      {"ad window", "ad window", true},              // no wildcard: the whole title
      {"ad", "ad window", false},
  };
  // Each failure names both the pattern and the title, so one bad case stands out from the rest.
  for (const Case& c : cases) EXPECT_EQ(MatchesTitlePattern(c.pattern, c.title), c.matches) << c.pattern << " / " << c.title;
  // Either wildcard makes a title a pattern; plain Chinese text, however many bytes, does not.
  EXPECT_TRUE(HasWildcard("a*"));
  EXPECT_TRUE(HasWildcard("a?"));
  EXPECT_FALSE(HasWildcard("今日热点"));
}

// Letter case, slash direction and the "\\?\" prefix must all fold away, so every spelling of one
// file gives the key of the lower-case form.
TEST(ProgramPath, OneKeyForEveryWayAPathIsWritten) {
  const std::string key = ProgramKey("c:\\program files\\ads\\ad.exe");
  for (const char* path : {"C:\\Program Files\\Ads\\AD.EXE", "c:/program files/ads/ad.exe",
                           "\\\\?\\C:\\Program Files\\Ads\\ad.exe"})
    EXPECT_EQ(ProgramKey(path), key) << path;
  // Sysnative reaches System32 and shares its key, while SysWOW64 is another folder and keeps its
  // own.
  EXPECT_EQ(ProgramKey("C:\\Windows\\Sysnative\\notepad.exe"), ProgramKey("C:\\Windows\\System32\\notepad.exe"));
  EXPECT_NE(ProgramKey("C:\\Windows\\SysWOW64\\notepad.exe"), ProgramKey("C:\\Windows\\System32\\notepad.exe"));
  EXPECT_NE(ProgramKey("C:\\Ads\\ad.exe"), ProgramKey("D:\\Ads\\ad.exe"));
  // An empty path gives an empty key rather than something derived from nothing.
  EXPECT_EQ(ProgramKey(""), "");
}

// ---------------------------------------------------------------- the index

// Programs of windows as a test sets them.
class FakePrograms final : public WindowPrograms {
 public:
  // Every call counts as a read, so a test can prove no program was looked up; a window with no
  // entry yields an empty path.
  std::string ProgramOf(WindowHandle window) const override {
    ++reads;
    const auto found = paths.find(window);
    return found == paths.end() ? std::string() : found->second;
  }
  std::map<WindowHandle, std::string> paths;
  // Mutable because `ProgramOf` is const and still has to count.
  mutable int reads = 0;
};

// One index case: a label for messages, the rule as positional values, and the title it should
// find.
struct KindCase {
  const char* what;
  PopupValues rule;
  const char* expected;  // the title of the window it finds, "" for none
};

// Z order from the top: two windows of a shared class from two programs, a window of
// another class with a matching title, and a dialog.
// 弹窗拦截列表 says how each rule matches: its kind in 匹配方式, the source limit after it,
// and "任意标题" where a program rule keeps a title it does not look at.
TEST(MatchKindList, TheListSaysHowEachRuleMatches) {
  // The kind and source limit of a rule, with the title and match cells the list should show for
  // it.
  struct Case {
    MatchKind match;
    bool requireSource;
    const char* title;
    const char* matchCell;
  } cases[] = {
      {MatchKind::kExact, false, "每日弹窗", "精确"},
      {MatchKind::kExact, true, "每日弹窗", "精确 + 仅限来源程序"},
      {MatchKind::kTitlePattern, false, "今日热点 *", "标题通配"},
      {MatchKind::kTitlePattern, true, "今日热点 *", "标题通配 + 仅限来源程序"},
      {MatchKind::kProgram, false, "任意标题", "来源程序"},
      {MatchKind::kProgram, true, "任意标题", "来源程序 + 仅限来源程序"},
  };
  std::vector<PopupRule> rules;
  for (const Case& c : cases) {
    PopupRule rule;
    // Every rule keeps a title; for a program rule the title cell still shows "任意标题", not "每日弹窗".
    rule.title = c.match == MatchKind::kTitlePattern ? "今日热点 *" : "每日弹窗";
    rule.className = "VAd";
    rule.sourcePath = "C:\\Ads\\ad.exe";
    rule.match = c.match;
    rule.requireSource = c.requireSource;
    // Records count from 1 upward, so every row has its own record id.
    rule.record = static_cast<RecordId>(rules.size() + 1);
    rules.push_back(rule);
  }
  PopupRules list;
  list.Replace(rules);
  TableModel table = MakePopupRuleTable();
  FakeVersionInfo versions;
  ShowPopupRules(list, versions, table);
  // The list shows one row per rule, in the order they were given.
  ASSERT_EQ(table.RowCount(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(table.Cell(i, kPopupMatchColumn), cases[i].matchCell) << i;
    EXPECT_EQ(table.Cell(i, kPopupTitleColumn), cases[i].title) << i;
  }
  EXPECT_EQ(table.Columns()[kPopupMatchColumn].title, "匹配方式");
  // The match column must sit right after the record column, so the earlier columns keep their
  // positions.
  EXPECT_EQ(kPopupMatchColumn, kPopupRecordColumn + 1) << "after the columns the list always had";
}

TEST(MatchKinds, EachKindFindsTheTopmostWindowItTakesAndNoOther) {
  fakes::FakeWindows windows;
  FakePrograms programs;
  // Registers the window in `FakeWindows` and its program in `FakePrograms` under the same handle.
  const auto add = [&](const char* title, const char* cls, const char* program) {
    const WindowHandle w = windows.Add({0, 1, 1, title, cls});
    programs.paths[w] = program;
  };
  // The first window added is the topmost: "a class alone" expects this one over the editor window
  // of the same class.
  add("今日热点 12月13日", "Chrome_WidgetWin_1", "C:\\Apps\\News\\news.exe");
  add("我的文档 - 编辑器", "Chrome_WidgetWin_1", "C:\\Apps\\Editor\\editor.exe");
  add("今日热点 12月14日", "OtherClass", "C:\\Apps\\News\\news.exe");
  add("提示", "#32770", "C:\\Apps\\Editor\\editor.exe");
  const std::string chrome = "Chrome_WidgetWin_1";
  // Values run title, class, size, action, source, then the kind text and "是" for a source limit;
  // with no kind text the rule is exact. "a pattern stays in its class" fails because only the
  // `OtherClass` window has a 12月14 title.
  const KindCase cases[] = {
      {"a pattern finds today's title", {"今日热点 *", chrome, "0 x 0", "关闭", "", "标题通配"}, "今日热点 12月13日"},
      {"a pattern ignores letter case", {"今日热点 *", "chrome_widgetwin_1", "0 x 0", "关闭", "", "标题通配"},
       "今日热点 12月13日"},
      {"a pattern stays in its class", {"今日热点 12月14*", chrome, "0 x 0", "关闭", "", "标题通配"}, ""},
      {"the same text as an exact title finds nothing", {"今日热点 *", chrome, "0 x 0", "关闭", ""}, ""},
      {"a program rule takes its program's window of the class",
       {"", chrome, "0 x 0", "关闭", "C:\\APPS\\EDITOR\\EDITOR.EXE", "来源程序"}, "我的文档 - 编辑器"},
      {"a program rule ignores the title it was captured with",
       {"旧标题", chrome, "0 x 0", "关闭", "C:\\Apps\\News\\news.exe", "来源程序"}, "今日热点 12月13日"},
      {"a program rule of a program with no window of the class",
       {"", "#32770", "0 x 0", "关闭", "C:\\Apps\\News\\news.exe", "来源程序"}, ""},
      {"a class alone, limited to a source", {"", chrome, "0 x 0", "关闭", "C:\\Apps\\Editor\\editor.exe", "", "是"},
       "我的文档 - 编辑器"},
      {"a title alone, limited to a source", {"提示", "", "0 x 0", "关闭", "C:\\Apps\\Editor\\editor.exe", "", "是"},
       "提示"},
      {"a pattern limited to another program", {"*", chrome, "0 x 0", "关闭", "C:\\Apps\\Other\\x.exe", "标题通配", "是"},
       ""},
      {"a class alone takes the first of the class, whatever its program", {"", chrome, "0 x 0", "关闭", ""},
       "今日热点 12月13日"},
  };
  // A fresh index per case, built from that case's rule alone, so no case sees another's rules.
  for (const KindCase& c : cases) {
    PopupRuleIndex index;
    const PopupRules rules = ListOf(PopupRulesOf({c.rule}));
    index.Update(rules, windows);
    // `Match` walks every top window, and the test compares only the first window it returns.
    const std::vector<RuleWindow> found = index.Match(windows.TopWindowNames(), windows, &programs);
    const std::string title = found.empty() ? "" : windows.NameOf(found.front().window).title;
    EXPECT_EQ(title, c.expected) << c.what;
    // The window's own event asks the same question of one window.
    for (const TopWindowName& w : windows.TopWindowNames()) {
      const bool takes = !index.RowsFor(w, windows, &programs).empty();
      if (w.title == c.expected) EXPECT_TRUE(takes) << c.what << ": the event of " << w.title;
      if (!takes) continue;
      // Only exact rules with no source limit are checked here, against `RuleMatchesWindow` with
      // no program given; the OR lets every other kind through.
      EXPECT_TRUE(RuleMatchesWindow(rules[0], w.className, w.title, std::nullopt,
                                    [&](const std::string& t) { return windows.FoldCase(t); }) ||
                  rules[0].match != MatchKind::kExact || rules[0].requireSource)
          << c.what;
    }
  }
}

TEST(MatchKinds, PatternAndProgramRulesAreTestedOnlyAgainstWindowsOfTheirClass) {
  fakes::FakeWindows windows;
  FakePrograms programs;
  // Fifty windows, each in a class of its own, all from one program.
  for (int i = 0; i < 50; ++i) {
    const WindowHandle w = windows.Add({0, 1, 1, "window " + std::to_string(i), "Class" + std::to_string(i)});
    programs.paths[w] = "C:\\a.exe";
  }
  std::vector<PopupRule> rules;
  // Four hundred rules, a pattern and a program rule for each of two hundred classes, none of
  // which any window has.
  for (int i = 0; i < 200; ++i) {
    rules.push_back(Popup({"*", "Nowhere" + std::to_string(i), "0 x 0", "关闭", "", "标题通配"}));
    rules.push_back(Popup({"", "Nowhere" + std::to_string(i), "0 x 0", "关闭", "C:\\a.exe", "来源程序"}));
  }
  const PopupRules list = ListOf(std::move(rules));
  PopupRuleIndex index;
  index.Update(list, windows);
  EXPECT_TRUE(index.Match(windows.TopWindowNames(), windows, &programs).empty());
  // No program reads at all shows the index drops these rules on class before ever asking for a
  // program.
  EXPECT_EQ(programs.reads, 0) << "no window of another class has its program read";
}

TEST(MatchKinds, RulesThatCannotNameTheirWindowsNeverAct) {
  const PopupValues cases[] = {
      {"*", "", "0 x 0", "关闭", "", "标题通配"},             // a pattern needs a class
      {"", "", "0 x 0", "关闭", "C:\\a.exe", "来源程序"},     // so does a program rule
      {"", "AdClass", "0 x 0", "关闭", "", "来源程序"},       // and its program
      {"Ad", "AdClass", "0 x 0", "关闭", "", "", "是"},       // a source limit without a source
  };
  // Each case lacks the class, source or program its kind needs, so none of them names a target.
  for (const PopupValues& values : cases) EXPECT_FALSE(Popup(values).NamesTarget()) << values[0] << values[5];
  // All four rules are counted as targetless.
  EXPECT_EQ(CountTargetlessRules(ListOf(PopupRulesOf({cases[0], cases[1], cases[2], cases[3]}))), 4u);
}

// ---------------------------------------------------------------- storage and rule files

class MatchKindStorageTest : public fakes::DatabaseFolderTest {
 protected:
  MatchKindStorageTest() : DatabaseFolderTest("vantrel_kinds_") {}
};

TEST_F(MatchKindStorageTest, AnEarlierFileGainsTheColumnsAndKeepsItsRulesMeaning) {
  {
    // The tables as the first version made them.
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Path()));
    // Recreates the table with only the columns of the first version, with no match kind and no
    // source limit.
    ASSERT_TRUE(ExecuteText(db, "drop table 弹窗拦截"));
    ASSERT_TRUE(ExecuteText(db, 
        "create table 弹窗拦截(编号序列 integer primary key autoincrement, 窗口标题 text default '', "
        "窗口类名 text default '', 窗口大小 text default '', 拦截方式 text default '', 弹窗来源 text default '')"));
    // The star in this title was stored before patterns existed.
    ASSERT_TRUE(ExecuteText(db, "insert into 弹窗拦截(窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源) "
                                    "values ('今日热点 *','AdWnd','0 x 0','关闭','C:\\a.exe')"));
  }
  // The first connection closed at the end of the block above; this one opens the old file.
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  RuleStore store(db);
  const std::vector<PopupRule> rules = store.LoadPopupRules().value();
  ASSERT_EQ(rules.size(), 1u);
  // Old rows read as exact with no source limit, so their meaning does not change.
  EXPECT_EQ(rules[0].match, MatchKind::kExact) << "a star in an old rule is still a star";
  EXPECT_FALSE(rules[0].requireSource);
  // Rules with the new fields can be added to the upgraded file and read back with them.
  ASSERT_TRUE(store.Add(Popup({"今日热点 *", "AdWnd", "0 x 0", "关闭", "C:\\a.exe", "标题通配", "是"})));
  const std::vector<PopupRule> again = store.LoadPopupRules().value();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].match, MatchKind::kTitlePattern);
  EXPECT_TRUE(again[1].requireSource);
}

TEST(MatchKindFiles, KindsTravelInRuleFilesAndExactRulesWriteNothingNew) {
  RulePack pack;
  pack.kind = RuleKind::Popup;
  pack.popupRules = PopupRulesOf({{"Ad", "AdWnd", "0 x 0", "关闭", ""},
                                  {"今日热点 *", "AdWnd", "0 x 0", "隐藏", "C:\\a.exe", "标题通配", "是"},
                                  {"", "AdWnd", "0 x 0", "关闭", "C:\\a.exe", "来源程序"}});
  const std::string file = SerializeRulePack(pack);
  // A pack holding only the first, exact rule of `pack`.
  RulePack exactOnly{RuleKind::Popup, {pack.popupRules[0]}, {}};
  const std::string exactFile = SerializeRulePack(exactOnly);
  // Exact rules with no source limit write neither new key, so such a file carries nothing new.
  EXPECT_EQ(exactFile.find("match"), std::string::npos) << "an earlier version reads it as it always did";
  EXPECT_EQ(exactFile.find("requireSource"), std::string::npos);
  const RulePackResult back = ParseRulePack(file);
  ASSERT_TRUE(std::holds_alternative<RulePack>(back));
  const auto& rules = std::get<RulePack>(back).popupRules;
  ASSERT_EQ(rules.size(), 3u);
  // `SameRule` holds for every rule after the round trip, the new kinds and limit included.
  for (std::size_t i = 0; i < rules.size(); ++i) EXPECT_TRUE(rules[i].SameRule(pack.popupRules[i])) << i;
  // The pattern rule and an exact rule with the same values are different rules, so the merge adds
  // one.
  EXPECT_EQ(PlanMerge(pack.popupRules, PopupRulesOf({{"今日热点 *", "AdWnd", "0 x 0", "隐藏", "C:\\a.exe"}})).added.size(),
            1u)
      << "the same values as an exact rule are another rule";
}

TEST(MatchKindFiles, BadKindsAndKindsWithoutTheirTargetAreRefusedByName) {
  // Wraps one rule's JSON in a popup pack of version 1, so each case supplies only its rule.
  const auto parse = [](const std::string& rule) {
    return ParseRulePack(R"({"format":"vantrel-rules","version":1,"kind":"popup","rules":[)" + rule + "]}");
  };
  // A pattern-like title, a class, and an empty source shared by the cases below.
  const std::string base = R"("title":"a*","class":"C","size":"0 x 0","action":"关闭","source":"")";
  struct Case {
    std::string rule;
    const char* message;
  };
  // An unknown kind name and a non-string kind get the same message; a non-boolean limit names
  // "限定来源".
  const Case cases[] = {
      {"{" + base + R"(,"match":"regex"})", "导入规则失败：第 1 条规则的字段“匹配方式”的值无效"},
      {"{" + base + R"(,"match":3})", "导入规则失败：第 1 条规则的字段“匹配方式”的值无效"},
      {"{" + base + R"(,"requireSource":"yes"})", "导入规则失败：第 1 条规则的字段“限定来源”的值无效"},
      {R"({"title":"a*","class":"","size":"0 x 0","action":"关闭","source":"","match":"pattern"})",
       "导入规则失败：第 1 条规则按标题通配或来源程序匹配，却没有窗口类名"},
      {"{" + base + R"(,"match":"program"})", "导入规则失败：第 1 条规则按来源程序匹配，却没有弹窗来源"},
      {"{" + base + R"(,"requireSource":true})", "导入规则失败：第 1 条规则按来源程序匹配，却没有弹窗来源"},
  };
  for (const Case& c : cases) {
    const RulePackResult result = parse(c.rule);
    ASSERT_TRUE(std::holds_alternative<RulePackError>(result)) << c.rule;
    EXPECT_EQ(DescribeRulePackError(std::get<RulePackError>(result)), c.message) << c.rule;
  }
  // The explicit defaults, "exact" and false, are accepted.
  EXPECT_TRUE(std::holds_alternative<RulePack>(parse("{" + base + R"(,"match":"exact","requireSource":false})")));
}

}  // namespace
}  // namespace vantrel
