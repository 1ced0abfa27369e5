/*
 * Tests the leftover-process feature from the rule text up to start-up. It covers how a rule text
 * splits into labelled child entries, how those entries are matched against a process snapshot,
 * and the residual pass that lists each child and ends the ones whose main program is not running.
 * It also checks the process table and its path cache against a fresh look per question, the menu
 * commands of the rule list and the residual list, and the first pass at start-up. Each test
 * drives a fake desktop through a rig and reads back table columns, log messages, status panes,
 * timer periods and the fake machine's attempts and ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "app/app.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fakes/list_rigs.h"
#include "fakes/test_folder.h"
#include "platform/process_queries.h"
#include "process/rule_match.h"
#include "process/process_lists.h"
#include "process/process_monitor.h"
#include "process/process_rule_editor.h"
#include "process/residual_pass.h"
#include "app/texts.h"
#include "storage/rule_text_limits.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;

// The messages of the log lines, each without its frame and time text.
std::vector<std::string> LogMessages(const std::string& log) {
  // Each message is the text that follows this frame and runs up to the next frame or to the end
  // of the log. Text before the first frame belongs to no message.
  const std::string frame = "\r\n\r\n ";
  // The first 19 characters after each frame are the time text and are dropped. For example, a
  // frame, 19 time characters and then "     终结进程 助手" give the message "     终结进程 助手".
  constexpr std::size_t kTimeLength = 19;
  std::vector<std::string> messages;
  // The loop starts at the first frame, and each step moves `at` to the next frame or to npos,
  // which ends the loop.
  for (std::size_t at = log.find(frame); at != std::string::npos;) {
    const std::size_t next = log.find(frame, at + frame.size());
    // For the last line, `next` is npos and is passed on as the length, so substr takes everything
    // to the end. Otherwise the length runs from the end of this frame to the start of the next
    // one.
    const std::string line = log.substr(at + frame.size(), next == std::string::npos ? next : next - at - frame.size());
    // The min guards against a line shorter than the time text: such a line gives an empty message
    // instead of making substr throw.
    messages.push_back(line.substr(std::min(kTimeLength, line.size())));
    at = next;
  }
  return messages;
}

// ---------------------------------------------------------------- rule text

struct SplitCase {
  const char* ruleText;
  std::vector<ChildEntry> entries;
};

// ParseRuleText splits only at the ASCII '*'. It takes the label from before the first colon of
// either width and the name from after the last one. The trailing empty piece is dropped, but
// every other empty piece stays as an entry.
TEST(ParseRuleText, SplitsAtAsterisksAndNamesAtEitherColon) {
  const SplitCase cases[] = {
      {"", {}},
      {"标签：child.exe", {{"标签", "child.exe"}}},
      {"标签：child.exe*标签2：other.exe", {{"标签", "child.exe"}, {"标签2", "other.exe"}}},
      {"标签：child.exe*", {{"标签", "child.exe"}}},                        // a trailing "*" adds nothing
      {"a：x.exe**b：y.exe", {{"a", "x.exe"}, {"", ""}, {"b", "y.exe"}}},  // "**" gives an empty entry
      {"*a：x.exe", {{"", ""}, {"a", "x.exe"}}},                          // the first entry counts even empty
      {"*", {{"", ""}}},
      {"**", {{"", ""}, {"", ""}}},
      {"no colon at all", {{"", ""}}},
      {"A：B：C", {{"A", "C"}}},                                          // text between the first and last ignored
      {" 空 格 ： x.exe ", {{" 空 格 ", " x.exe "}}},                     // nothing trimmed
      {"：x.exe", {{"", "x.exe"}}},
      {"a：", {{"a", ""}}},
      {"：", {{"", ""}}},
      {"Ａ：ｘ.exe*：：", {{"Ａ", "ｘ.exe"}, {"", ""}}},
      // The ASCII colon as typed on an English keyboard, alone and mixed with the full-width one.
      {"updater:updater.exe*pushd:pushd.exe", {{"updater", "updater.exe"}, {"pushd", "pushd.exe"}}},
      {"更新:updater.exe*推送：pushd.exe", {{"更新", "updater.exe"}, {"推送", "pushd.exe"}}},
      {"a:b：c.exe", {{"a", "c.exe"}}},  // label at the first colon of either kind,
      {"a：b:c.exe", {{"a", "c.exe"}}},  // name after the last of either kind
      {"a:b:c.exe", {{"a", "c.exe"}}},
      {":x.exe", {{"", "x.exe"}}},
      {"a:", {{"a", ""}}},
      {":", {{"", ""}}},
      {"a:：", {{"a", ""}}},
      {"a：:", {{"a", ""}}},
      {"::x.exe", {{"", "x.exe"}}},
  };
  // Each failure prints the rule text of its case, so a broken case can be found in the table.
  for (const SplitCase& c : cases) EXPECT_EQ(ParseRuleText(c.ruleText), c.entries) << c.ruleText;
}

// The split must compare whole UTF-8 sequences of the full-width colon, never single bytes of it.
TEST(ParseRuleText, NeverSplitsAMultiByteCharacter) {
  // "：" is EF BC 9A. Characters sharing its lead or trail bytes must not be taken for it.
  const std::string nearColon = "\xEF\xBC\x9B";  // "；"
  // The entry holds the look-alike character twice and the real colon once, so the only valid
  // split is at the real colon and both look-alikes stay inside the parts.
  const std::string entry = "a" + nearColon + "b：c" + nearColon + "d";
  EXPECT_EQ(ParseChildEntry(entry), (ChildEntry{"a" + nearColon + "b", "c" + nearColon + "d"}));
  // Two bytes alone never form the three-byte colon, so this entry has no colon and gives an empty
  // label and an empty name.
  EXPECT_EQ(ParseChildEntry("\xBC\x9A"), (ChildEntry{"", ""})) << "a stray tail is no colon";
  EXPECT_EQ(SplitRuleText("甲＊乙"), std::vector<std::string>{"甲＊乙"}) << "the full-width asterisk separates nothing";
}

struct NamelessCase {
  const char* ruleText;
  std::vector<std::string> nameless;
};

// EntriesWithoutProcess returns the raw text of each entry whose text after its last colon is
// empty. An entry with no colon at all counts as one of these, because the text after a missing
// colon is taken as empty.
TEST(EntriesWithoutProcess, AreTheEntriesWithNothingAfterTheirLastColon) {
  // The empty pieces made by "**" or by a leading star come back as "", but a trailing star adds
  // nothing, as in the parse above. An entry with only a label, such as "标签：", comes back whole.
  const NamelessCase cases[] = {
      {"", {}},
      {"标签：child.exe*更新:updater.exe", {}},
      {"：x.exe", {}},                                      // a missing label ends the process all the same
      {"updater.exe", {"updater.exe"}},                     // no colon: the user forgot the label
      {"标签：child.exe*pushd.exe", {"pushd.exe"}},
      {"标签：", {"标签："}},
      {"a:x.exe**b:y.exe", {""}},                           // "**" leaves an empty entry
      {"*a:x.exe", {""}},
      {"a:x.exe*", {}},                                     // a trailing "*" adds no entry
      {"a：x.exe*b：*c", {"b：", "c"}},
      {"更新；updater.exe", {"更新；updater.exe"}},             // a full-width semicolon is no colon
  };
  // The expected vectors keep the order in which the entries appear in the text.
  for (const NamelessCase& c : cases) EXPECT_EQ(EntriesWithoutProcess(c.ruleText), c.nameless) << c.ruleText;
}

// Builds `count` well-formed entries "i：ci.exe" joined by `separator`. For example, Entries(3) is
// "0：c0.exe*1：c1.exe*2：c2.exe", and with "***" as the separator each join also adds two empty
// entries.
std::string Entries(std::size_t count, const std::string& separator = "*") {
  std::string text;
  // The separator goes only between entries, so the result never starts or ends with one.
  for (std::size_t i = 0; i < count; ++i) text += (i ? separator : "") + std::to_string(i) + "：c" + std::to_string(i) + ".exe";
  return text;
}

struct LimitCase {
  const char* what;
  std::string ruleText;
  RuleTextFault fault;
  std::size_t entries;
};

// CheckRuleTextEntries counts pieces the same way the split does, with only a trailing empty piece
// dropped. It reports a fault for an empty piece or for more than kMaxRuleTextEntries pieces.
TEST(CheckRuleTextEntries, CountsAsThePassSplitsAndRefusesEmptyEntriesAndMoreThan64) {
  // The cases below are built around 64, so this assert makes the whole table fail at once if the
  // limit moves.
  ASSERT_EQ(kMaxRuleTextEntries, 64u);
  // The two faults can both hold, and the count decides between them. 255 stars make 256 pieces,
  // and dropping the trailing one leaves 255, which is over 64 and gives kTooManyEntries even
  // though every piece is empty. With three pieces and one empty, the result is kEmptyEntry. A
  // piece holding only a blank is not empty.
  const LimitCase cases[] = {
      {"empty", "", RuleTextFault::kNone, 0},
      {"one", "a：x.exe", RuleTextFault::kNone, 1},
      {"a trailing star adds nothing", "a：x.exe*", RuleTextFault::kNone, 1},
      {"64", Entries(64), RuleTextFault::kNone, 64},
      {"64 and a trailing star", Entries(64) + "*", RuleTextFault::kNone, 64},
      {"65", Entries(65), RuleTextFault::kTooManyEntries, 65},
      {"two stars in a row", "a：x.exe**b：y.exe", RuleTextFault::kEmptyEntry, 3},
      {"a leading star", "*a：x.exe", RuleTextFault::kEmptyEntry, 2},
      {"a lone star", "*", RuleTextFault::kEmptyEntry, 1},
      {"nothing but stars", std::string(255, '*'), RuleTextFault::kTooManyEntries, 255},
      {"a blank is not empty", "a：x.exe* *b：y.exe", RuleTextFault::kNone, 3},
  };
  // `entries` is checked even when there is a fault, so the count must be right in every case.
  for (const LimitCase& c : cases) {
    const RuleTextCheck check = CheckRuleTextEntries(c.ruleText);
    EXPECT_EQ(check.fault, c.fault) << c.what;
    EXPECT_EQ(check.entries, c.entries) << c.what;
  }
}

struct ResidualEntriesCase {
  const char* what;
  std::string ruleText;
  std::size_t count;
  ChildEntry first;
  ChildEntry last;
};

// ResidualEntries skips empty pieces and stops after 64 non-empty ones. The table a pass builds is
// therefore bounded however much text a stored rule holds.
TEST(ResidualEntries, AreTheNonEmptyEntriesAtMost64WhateverTheText) {
  // Entries(5000, "***") puts two empty pieces between each pair of real entries. Only c0.exe to
  // c63.exe are kept. "a；x.exe" has no colon of either kind, so it is kept as an entry with an
  // empty label and an empty name.
  const ResidualEntriesCase cases[] = {
      {"empty", "", 0, {}, {}},
      {"nothing but stars", std::string(100000, '*'), 0, {}, {}},
      {"empty entries skipped", "a：x.exe**b：y.exe", 2, {"a", "x.exe"}, {"b", "y.exe"}},
      {"stars before a real entry", std::string(5000, '*') + "a：x.exe", 1, {"a", "x.exe"}, {"a", "x.exe"}},
      {"64 kept", Entries(64), 64, {"0", "c0.exe"}, {"63", "c63.exe"}},
      {"the first 64 of 65", Entries(65), 64, {"0", "c0.exe"}, {"63", "c63.exe"}},
      {"the first 64 of thousands, empties between", Entries(5000, "***"), 64, {"0", "c0.exe"}, {"63", "c63.exe"}},
      {"an entry without a colon still listed", "a；x.exe", 1, {"", ""}, {"", ""}},
  };
  for (const ResidualEntriesCase& c : cases) {
    const std::vector<ChildEntry> entries = ResidualEntries(c.ruleText);
    // ASSERT rather than EXPECT, so that front() and back() are never read when the size is wrong.
    ASSERT_EQ(entries.size(), c.count) << c.what;
    // A case that expects no entries has no first or last entry to compare.
    if (entries.empty()) continue;
    EXPECT_EQ(entries.front(), c.first) << c.what;
    EXPECT_EQ(entries.back(), c.last) << c.what;
  }
}

// Both helpers return "" when the separator is missing, not the whole text, and both compare
// letters with their case.
TEST(TextBeforeFirstAndAfterLast, FollowTheirDefinitions) {
  EXPECT_EQ(TextBeforeFirst("a--b--c", "--"), "a");
  EXPECT_EQ(TextAfterLast("a--b--c", "--"), "c");
  EXPECT_EQ(TextBeforeFirst("abc", "--"), "");
  EXPECT_EQ(TextAfterLast("abc", "--"), "");
  EXPECT_EQ(TextBeforeFirst("--abc", "--"), "");
  EXPECT_EQ(TextAfterLast("abc--", "--"), "");
  EXPECT_EQ(TextBeforeFirst("aBc", "b"), "") << "letter case respected";
}

// A rule text against a snapshot, without the pass around it.
struct RuleMatchCase {
  const char* name;
  std::string mainName, ruleText;
  bool mainRuns;
  std::vector<ChildMatch> children;
};

// MatchRuleText reports whether mainName is in the snapshot. For each entry it gives a flag and
// the id of the first process with that name in snapshot order, or 0 when none runs. Only ASCII
// letters are compared without case, so "äpp.exe" never finds "Äpp.exe". In these cases the flag
// is false only for a name that holds a backslash.
TEST(MatchRuleText, FindsEachEntrysFirstProcessAndWhetherTheMainProgramRuns) {
  // The first value of each entry is the process id the children resolve to. HELPER.EXE comes
  // after helper.exe, so helper.exe wins on the first-in-order rule.
  const std::vector<ProcessEntry> running = {
      {8, "Main.exe", 1}, {12, "helper.exe", 2}, {16, "HELPER.EXE", 3}, {20, "Äpp.exe", 4}, {24, "更新.exe", 5}};
  const RuleMatchCase cases[] = {
      {"main program and child run", "main.exe", "助手：helper.exe", true, {{{"助手", "helper.exe"}, true, 12}}},
      {"ASCII letter case ignored, first in snapshot order", "MAIN.EXE", "助手：Helper.Exe", true,
       {{{"助手", "Helper.Exe"}, true, 12}}},
      {"other letters keep their case", "äpp.exe", "甲：äpp.exe*乙：Äpp.exe", false,
       {{{"甲", "äpp.exe"}, true, 0}, {{"乙", "Äpp.exe"}, true, 20}}},
      {"a child that does not run", "gone.exe", "甲：missing.exe*乙：更新.exe", false,
       {{{"甲", "missing.exe"}, true, 0}, {{"乙", "更新.exe"}, true, 24}}},
      {"a child listed twice finds the same process", "gone.exe", "甲：helper.exe*乙：helper.exe", false,
       {{{"甲", "helper.exe"}, true, 12}, {{"乙", "helper.exe"}, true, 12}}},
      {"an entry without a name looks nothing up", "main.exe", "甲*乙：", true,
       {{{"", ""}, true, 0}, {{"乙", ""}, true, 0}}},
      {"a name with a folder is not looked up", "main.exe", "甲：tools\\helper.exe", true,
       {{{"甲", "tools\\helper.exe"}, false, 0}}},
      {"an empty rule text has no entries", "main.exe", "", true, {}},
      {"an empty main name runs nowhere", "", "甲：helper.exe", false, {{{"甲", "helper.exe"}, true, 12}}},
  };
  // The snapshot stays the same for every case; only the main name and the rule text change.
  for (const RuleMatchCase& c : cases) {
    const RuleMatch match = MatchRuleText(c.mainName, c.ruleText, running);
    EXPECT_EQ(match.mainRuns, c.mainRuns) << c.name;
    EXPECT_EQ(match.children, c.children) << c.name;
  }
  // With an empty snapshot, the main program does not run and each named child gets id 0. The
  // entry is still returned, with its flag true.
  EXPECT_EQ(MatchRuleText("main.exe", "甲：helper.exe", {}), (RuleMatch{false, {{{"甲", "helper.exe"}, true, 0}}}))
      << "nothing runs";
}

// ---------------------------------------------------------------- the pass

class ProcessMonitorTest : public ::testing::Test {
 protected:
  // The row gets the number count + 1 and the record id count + 100, so two rules added in a row
  // are numbered 1 and 2, with ids 100 and 101.
  void AddRule(const std::string& mainName, const std::string& ruleText, const std::string& path = "") {
    const std::size_t count = rig.rules.Size();
    rig.AddRule({std::to_string(count + 1), "窗口", mainName, ruleText, path, std::to_string(count + 100)});
  }
  std::vector<std::string> Log() const { return LogMessages(rig.log.text); }
  // Reads one column of the residual table, from the top row down, so whole columns can be
  // compared in row order.
  std::vector<std::string> Column(std::size_t column) const {
    std::vector<std::string> cells;
    const TableModel& table = rig.residual;
    for (std::size_t row = 0; row < table.RowCount(); ++row) cells.push_back(table.Cell(row, column));
    return cells;
  }
  // Switches monitoring on. Tests that skip this keep the unset state, in which a pass lists
  // children but ends none.
  void Monitoring() { rig.StartMonitoring(); }

  fakes::ProcessMonitorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  fakes::FakeProcesses& processes = desktop.processes;
};

// The stale row shows that a pass rebuilds the table from the rules and does not add to what is
// already there.
TEST_F(ProcessMonitorTest, AnEmptyRuleListGivesAnEmptyTableAndNoLog) {
  Monitoring();
  rig.residual.AppendRow({"1", "stale"});
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.RowCount(), 0u);
  EXPECT_TRUE(rig.log.text.empty());
  // The pass marks only the residual list as changed, even when the rebuilt table is empty.
  EXPECT_EQ(desktop.view.changedLists, std::vector<ListId>{ListId::程序终结列表});
}

// Monitoring is never switched on, so the running D.EXE is listed but not ended. That is why its
// path shows in column 4.
TEST_F(ProcessMonitorTest, RowsOfTwoRulesAreNumberedInOrderAndRenumberedEveryPass) {
  AddRule("main.exe", "甲：a.exe*乙：b.exe");
  // This rule still takes number 2 in the rule list, but the residual rows run 1 to 4, because row
  // numbers count rows and not rules.
  AddRule("", "");  // an empty rule text contributes no row
  AddRule("other.exe", "丙：c.exe*丁：D.EXE*");
  processes.Start("d.exe", R"(\??\C:\Games\d.exe)");
  processes.Start("main.exe");
  processes.Start("other.exe");
  // Both passes must give numbers 1 to 4, so a second pass renumbers from the top instead of going
  // on from 5.
  for (int pass = 0; pass < 2; ++pass) {
    rig.monitor.RunResidualPass();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"甲", "乙", "丙", "丁"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"a.exe", "b.exe", "c.exe", "D.EXE"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"main.exe", "main.exe", "other.exe", "other.exe"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{text::kChildNotRunning, text::kChildNotRunning, text::kChildNotRunning,
                                                   R"(C:\Games\d.exe)"}));
  }
}

// Neither entry has a colon: the first because "；" is not one, the second because it has none at
// all. Both rows get an empty label and an empty name.
TEST_F(ProcessMonitorTest, EntriesWithoutAColonGiveEmptyNamesAndEndNothing) {
  Monitoring();
  AddRule("main.exe", "a；x.exe**x.exe");  // the empty entry between the stars is no row
  processes.Start("x.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Column(4), (std::vector<std::string>(2, text::kChildNotRunning)));
  // x.exe runs, but an entry with an empty name looks nothing up, so no end is attempted.
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_TRUE(Log().empty());
}

// A database written elsewhere holds what no editor or import lets in: the table stays
// within 64 rows a rule, and the entries it lists still work.
TEST_F(ProcessMonitorTest, TheTableIsBoundedWhateverTheDatabaseHolds) {
  // The first rule is all stars and gives no row. The second gives c0.exe to c63.exe (64 rows).
  // The third gives the single 助手 row, so the table holds 65 rows.
  Monitoring();
  AddRule("main.exe", std::string(100000, '*'));
  AddRule("main.exe", Entries(300, "**"));
  AddRule("main.exe", std::string(3000, '*') + "助手：child.exe");
  const std::uint32_t child = processes.Start("c63.exe");
  // Process ids are kept so the test can check which processes were ended and in what order.
  processes.Start("c64.exe");  // past the limit: not listed, not ended
  const std::uint32_t helper = processes.Start("child.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.RowCount(), 65u);
  EXPECT_EQ(Column(2).at(63), "c63.exe");
  EXPECT_EQ(Column(2).back(), "child.exe");
  // Ends happen in row order: the c63.exe row of the second rule comes before the child.exe row of
  // the third rule.
  EXPECT_EQ(processes.terminated, (std::vector<std::uint32_t>{child, helper}));
  // The log names each end by the entry's label, and Entries uses the index as the label, so the
  // c63.exe row logs "63".
  EXPECT_EQ(Log(), (std::vector<std::string>{"     终结进程 63", "     终结进程 助手"}));
}

// The entries are read again whenever the rules change, however they change.
TEST_F(ProcessMonitorTest, APassAfterARuleChangedListsTheNewEntries) {
  // Each change below goes through a different path (an edited text, an added rule, a replaced
  // list), and in each case the next pass alone must show it.
  AddRule("main.exe", "甲：a.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Column(2), std::vector<std::string>{"a.exe"});
  SetProcessRuleText(rig.rules, 0, "乙：b.exe*丙：c.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Column(2), (std::vector<std::string>{"b.exe", "c.exe"}));
  AddRule("other.exe", "丁：d.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Column(2), (std::vector<std::string>{"b.exe", "c.exe", "d.exe"}));
  rig.rules.Replace({});
  rig.monitor.RunResidualPass();
  EXPECT_TRUE(Column(2).empty());
}

// Entries that use ASCII colons must be ended and logged just like entries that use full-width
// ones.
TEST_F(ProcessMonitorTest, AnAsciiColonRuleEndsItsChildren) {
  Monitoring();
  AddRule("main.exe", "updater:updater.exe*pushd:pushd.exe");
  const std::uint32_t updater = processes.Start("updater.exe", R"(C:\Apps\updater.exe)");
  const std::uint32_t pushd = processes.Start("pushd.exe", R"(C:\Apps\pushd.exe)");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"updater", "pushd"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"updater.exe", "pushd.exe"}));
  EXPECT_EQ(processes.terminated, (std::vector<std::uint32_t>{updater, pushd}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"     终结进程 updater", "     终结进程 pushd"}));
}

// The rule names Child.EXE and the process is child.exe. The ASCII letters are compared without
// case, so the process is found and ended.
TEST_F(ProcessMonitorTest, ALeftoverChildIsEndedLoggedWithItsLabelAndCounted) {
  Monitoring();
  AddRule("main.exe", "助手：Child.EXE");
  const std::uint32_t child = processes.Start("child.exe", R"(C:\Apps\child.exe)");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{child});
  EXPECT_EQ(Log(), std::vector<std::string>{"     终结进程 助手"});
  EXPECT_EQ(rig.monitor.CloseCount(), 1u);
  EXPECT_EQ(Column(4), std::vector<std::string>{R"(C:\Apps\child.exe)"}) << "the path read before the end";
  ASSERT_FALSE(rig.status.shown.empty()) << "the pass refreshes the panel it changed";
  EXPECT_EQ(rig.status.shown.back().count, 1u) << "the pass refreshes the panel it changed";

  // After the end, the second pass finds the child not running. Column 4 shows the not-running
  // text and the count does not grow.
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Column(4), std::vector<std::string>{text::kChildNotRunning});
  EXPECT_EQ(rig.monitor.CloseCount(), 1u);
}

// Refreshes() counts how many times the status panel is written. A pass writes it only when a pane
// it feeds would show something new.
TEST_F(ProcessMonitorTest, APassRefreshesTheStatusBarOnlyWhenAPaneWouldChange) {
  Monitoring();
  // Sets the starting count so the first pass's writes can be measured against it.
  rig.status.RefreshStatusPanel();  // as start-up leaves it
  const int startWrites = rig.status.Refreshes();
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.status.Refreshes(), startWrites) << "nothing changed: nothing rewritten";

  // The rules come and go without a reload (a rule added or the list filled elsewhere):
  // the pass's rows are what the bar must count.
  AddRule("main.exe", "助手：child.exe*更新：updater.exe");
  // Monitoring is on and main.exe does not run, so child.exe is ended. updater.exe is not running
  // and is only listed.
  const std::uint32_t child = processes.Start("child.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.status.shown.back().residualRows, 2u);
  EXPECT_EQ(rig.status.shown.back().count, 1u);
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{child});

  const int writes = rig.status.Refreshes();
  // Same rows, same count and same state as the pass before, so the panel is not written again.
  rig.monitor.RunResidualPass();  // the same two rows, nothing ended
  EXPECT_EQ(rig.status.Refreshes(), writes);

  rig.monitor.PauseProcessMonitoring();  // the command shows its state at once...
  EXPECT_EQ(rig.status.shown.back().state, MonitoringState::kNotMonitoring);
  const int paused = rig.status.Refreshes();
  rig.monitor.RunResidualPass();  // ...so the next pass has nothing to rewrite
  EXPECT_EQ(rig.status.shown.back().state, MonitoringState::kNotMonitoring);
  EXPECT_EQ(rig.status.Refreshes(), paused);

  // The residual table and the rules are both emptied, so the next pass must write the row count
  // down to 0.
  rig.residual.Clear();
  rig.rules.Replace({});
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.status.shown.back().residualRows, 0u);
}

// main.EXE runs and matches MAIN.exe when case is ignored. That counts as the main program
// running, so its child is left alone.
TEST_F(ProcessMonitorTest, AChildOfARunningMainProgramIsLeftAlone) {
  Monitoring();
  AddRule("MAIN.exe", "助手：child.exe");
  processes.Start("child.exe", R"(C:\Apps\child.exe)");
  processes.Start("main.EXE");
  rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Column(4), std::vector<std::string>{R"(C:\Apps\child.exe)"});
}

// The child is not ended in the unset state nor after a stop. Both passes must still fill column 4
// with the child's path.
TEST_F(ProcessMonitorTest, WhileNotMonitoringTheTableIsRebuiltAndNothingEnded) {
  AddRule("main.exe", "助手：child.exe");
  processes.Start("child.exe", R"(C:\Apps\child.exe)");
  // Other tests that never call StartCounting find CloseCount() empty. Here it reads 0, so
  // counting has started but nothing was counted.
  rig.monitor.StartCounting();
  // Before any switch, then switched off.
  for (const MonitoringState state : {MonitoringState::kUnset, MonitoringState::kNotMonitoring}) {
    // The stop is applied only on the loop's second round, so the first round checks the unset
    // state.
    if (state == MonitoringState::kNotMonitoring) rig.monitor.StopProcessMonitoring();
    ASSERT_EQ(rig.monitor.State(), state);
    rig.monitor.RunResidualPass();
    EXPECT_EQ(Column(4), std::vector<std::string>{R"(C:\Apps\child.exe)"}) << StateText(state);
  }
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_EQ(Log(), std::vector<std::string>{text::kLogProcessMonitoringOff}) << "the switch's line alone";
  EXPECT_EQ(rig.monitor.CloseCount(), 0u);
}

// An empty main name can match no running process, so the child counts as a leftover and is ended.
TEST_F(ProcessMonitorTest, AnEmptyMainNameCountsAsNotRunning) {
  Monitoring();
  AddRule("", "助手：child.exe");
  processes.Start("child.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated.size(), 1u);
  EXPECT_EQ(Log(), std::vector<std::string>{"     终结进程 助手"});
}

// The fake does not end protected ids, so the child survives each pass. Each pass attempts again,
// logs again and counts again, which shows that the count counts attempts, not successful ends.
TEST_F(ProcessMonitorTest, ASurvivingChildIsAttemptedLoggedAndCountedEveryPass) {
  Monitoring();
  AddRule("main.exe", "助手：guarded.exe");
  processes.protectedIds.insert(processes.Start("guarded.exe"));
  for (int pass = 0; pass < 3; ++pass) rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.attempts.size(), 3u);
  EXPECT_EQ(Log(), std::vector<std::string>(3, "     终结进程 助手"));
  EXPECT_EQ(rig.monitor.CloseCount(), 3u);
}

// Both entries resolve to the same id, because ASCII case is ignored. Each entry makes its own
// attempt and writes its own log line within the one pass.
TEST_F(ProcessMonitorTest, AChildListedTwiceIsAttemptedTwice) {
  Monitoring();
  AddRule("main.exe", "一：guarded.exe*二：GUARDED.exe");
  const std::uint32_t id = processes.Start("guarded.exe");
  processes.protectedIds.insert(id);
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.attempts, (std::vector<std::uint32_t>{id, id}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"     终结进程 一", "     终结进程 二"}));
  EXPECT_EQ(rig.monitor.CloseCount(), 2u);
}

// Each entry ends only the first process of its name in snapshot order on each pass, so two
// processes need two passes. The third pass finds none and attempts nothing.
TEST_F(ProcessMonitorTest, TwoProcessesOfOneNameEndOnePerPassInSnapshotOrder) {
  Monitoring();
  AddRule("main.exe", "助手：child.exe");
  const std::uint32_t first = processes.Start("child.exe");
  processes.Start("unrelated.exe");
  const std::uint32_t second = processes.Start("CHILD.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{first});
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated, (std::vector<std::uint32_t>{first, second}));
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.attempts.size(), 2u);
  EXPECT_EQ(rig.monitor.CloseCount(), 2u);
}

// The process whose id equals desktop.self.processId is never ended by a rule, though its path
// still shows in the table.
TEST_F(ProcessMonitorTest, ARuleNeverEndsTheProgramItself) {
  Monitoring();
  desktop.self.processId = processes.Start("Vantrel.exe", R"(C:\V\Vantrel.exe)");
  AddRule("absent.exe", "自己：vantrel.exe");
  rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Column(4), std::vector<std::string>{R"(C:\V\Vantrel.exe)"}) << "shown as running all the same";

  // A second process with the same name but another id is not the program's own process, so the
  // rule ends it.
  const std::uint32_t other = processes.Start("VANTREL.EXE");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{other}) << "another copy of the name is fair game";
}

// The table keeps the snapshot it took when built. A rename afterwards does not change what
// FindChild returns, but the end must not reach the process that now holds the id.
TEST_F(ProcessMonitorTest, AnIdTakenOverByAnotherProgramIsNotEnded) {
  Monitoring();
  AddRule("main.exe", "助手：child.exe");
  const std::uint32_t id = processes.Start("child.exe");
  // Between the pass's snapshot and its end the id changes hands.
  ProcessTable table(processes, 0);
  processes.running.front().exeName = "innocent.exe";
  EXPECT_EQ(table.FindChild("child.exe"), id);
  EXPECT_TRUE(table.EndChild("child.exe")) << "an attempt all the same";
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_TRUE(ProcessExists(processes, "innocent.exe", false));
}

// Twenty rules with two entries each still cost a single snapshot per pass. Only x0.exe, x2.exe …
// x18.exe run and none of the main programs do, so 10 children are ended.
TEST_F(ProcessMonitorTest, OnePassTakesOneSnapshot) {
  Monitoring();
  for (int rule = 0; rule < 20; ++rule)
    AddRule("main" + std::to_string(rule) + ".exe", "a：x" + std::to_string(rule) + ".exe*b：y.exe");
  for (int child = 0; child < 20; child += 2) processes.Start("x" + std::to_string(child) + ".exe");
  // Resets the counter so only this pass's snapshots are counted.
  processes.snapshots = 0;
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.snapshots, 1);
  EXPECT_EQ(processes.terminated.size(), 10u);
}

// On an unchanged desktop a pass leaves the table as it is: one snapshot, no path read,
// no list refresh. Anything the table depends on changing makes the next pass build it.
TEST_F(ProcessMonitorTest, APassOverUnchangedInputsKeepsTheTableAndAnyChangeRebuildsIt) {
  // Monitoring is on, but main.exe runs, so a.exe is never ended and the desktop stays unchanged
  // between passes.
  Monitoring();
  AddRule("main.exe", "甲：a.exe*乙：b.exe*丙：c.exe");
  processes.Start("main.exe");
  processes.Start("a.exe", "C:\\A\\a.exe");
  // Counts how many times the residual list has been marked changed so far.
  const auto refreshes = [&] { return std::count(desktop.view.changedLists.begin(), desktop.view.changedLists.end(),
                                                 ListId::程序终结列表); };
  rig.monitor.RunResidualPass();
  const std::vector<std::string> paths = Column(kResidualPathColumn);
  // The first pass builds the table, so it must mark the list once.
  ASSERT_EQ(refreshes(), 1);
  const int reads = processes.pathReads;
  processes.snapshots = 0;
  rig.monitor.RunResidualPass();
  rig.monitor.RunResidualPass();
  // Each pass still takes its snapshot, but on unchanged input it neither reads a path nor marks
  // the list.
  EXPECT_EQ(processes.snapshots, 2);
  EXPECT_EQ(processes.pathReads, reads);
  EXPECT_EQ(refreshes(), 1);
  EXPECT_EQ(Column(kResidualPathColumn), paths);

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The changes add up in order. b.exe starts and is then popped, the rule shrinks to 甲：a.exe, and
  // the last change pops a.exe and starts it again with the same id and a new path. That is why
  // the final path column holds only "C:\Other\a.exe".
  const Change changes[] = {
      {"a process started", [&] { processes.Start("b.exe", "C:\\B\\b.exe"); }},
      {"a process ended", [&] { processes.running.pop_back(); }},
      {"the rules changed", [&] { SetProcessRuleText(rig.rules, 0, "甲：a.exe"); }},
      {"monitoring switched off", [&] { rig.monitor.StopProcessMonitoring(); }},
      {"the table changed elsewhere", [&] { rig.residual.Clear(); }},
      {"a process took an ended one's id", [&] {
         const std::uint32_t id = processes.running.back().processId;
         processes.running.pop_back();
         processes.StartWithId(id, "a.exe", "C:\\Other\\a.exe");
       }},
  };
  // Each change must make exactly one rebuild: one on the pass right after it and none on the pass
  // after that.
  for (const Change& change : changes) {
    const int before = refreshes();
    change.apply();
    rig.monitor.RunResidualPass();
    EXPECT_EQ(refreshes(), before + 1) << change.name;
    rig.monitor.RunResidualPass();
    EXPECT_EQ(refreshes(), before + 1) << change.name << ", then nothing more";
  }
  EXPECT_EQ(Column(kResidualPathColumn), std::vector<std::string>{"C:\\Other\\a.exe"});
}

// An empty path in the fake stands for modules that cannot be read yet. Such a process is asked
// again on every pass, so two passes make two reads.
TEST_F(ProcessMonitorTest, APathThatCouldNotBeReadOrAChildAttemptedKeepsThePassesBuilding) {
  AddRule("main.exe", "甲：a.exe");
  processes.Start("a.exe", "");  // its modules cannot be read yet
  rig.monitor.RunResidualPass();
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.pathReads, 2);
  // Once the path can be read, the next pass shows it, which proves the earlier unread result was
  // not kept.
  processes.paths[processes.running.front().processId] = "C:\\A\\a.exe";
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Column(kResidualPathColumn), std::vector<std::string>{"C:\\A\\a.exe"});

  // Monitoring is on now and main.exe does not run, so the protected child is attempted on every
  // pass. Each attempt is counted, and a pass that attempted an end never counts as unchanged.
  Monitoring();
  processes.protectedIds.insert(processes.running.front().processId);  // survives every attempt
  rig.monitor.RunResidualPass();
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.attempts.size(), 2u);
  EXPECT_EQ(rig.monitor.CloseCount(), 2u);
}

// The selection follows the row's content, not its position. Row 1 is 乙 b.exe, and once the rules
// hold only 甲 a.exe, that row is gone and the selection becomes -1.
TEST_F(ProcessMonitorTest, TheSelectionStaysOnItsRowAcrossPasses) {
  AddRule("main.exe", "甲：a.exe*乙：b.exe");
  rig.monitor.RunResidualPass();
  rig.residual.Select(1);
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.Selection(), 1);
  rig.rules.Replace({});
  AddRule("main.exe", "甲：a.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.Selection(), -1) << "a row that is gone takes the selection with it";
}

// The table must answer as the plain per-question look at the machine would: same rows,
// same log, same processes ended in the same order, over many random desktops.
TEST(ProcessTable, AnswersAsAFreshLookPerQuestionWould) {
  std::mt19937 random(20180108);
  // Processes take their names from all but the last element, because pick(size - 1) stops before
  // it. The empty name reaches only rule entries and main names.
  const std::vector<std::string> names = {"a.exe", "A.EXE", "b.exe", "c.exe", "main.exe", "Main.exe", "self.exe", ""};
  // The fixed seed makes every failure repeat on the next run.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int scenario = 0; scenario < 300; ++scenario) {
    fakes::FakeProcesses machine;
    const std::size_t processCount = pick(8);
    for (std::size_t i = 0; i < processCount; ++i) {
      const std::string& name = names[pick(names.size() - 1)];
      const std::uint32_t id = machine.Start(name, "C:\\" + name);
      // One process in four on average is protected and survives its end.
      if (pick(4) == 0) machine.protectedIds.insert(id);
    }
    // The conditional takes the whole `||`. own is 0 when nothing runs or when pick(2) returns 1;
    // otherwise it is the id of a random running process.
    const std::uint32_t own = machine.running.empty() || pick(2) ? 0 : machine.running[pick(machine.running.size())].processId;
    std::vector<ProcessRule> rules;
    const std::size_t ruleCount = pick(5);
    for (std::size_t r = 0; r < ruleCount; ++r) {
      std::string text;
      const std::size_t entries = pick(4);
      // Each entry ends with "*", so every text has a trailing star that adds no entry. Zero
      // entries give an empty text.
      for (std::size_t e = 0; e < entries; ++e) text += "L" + std::to_string(e) + "：" + names[pick(names.size())] + "*";
      rules.push_back(Process({"", names[pick(names.size())], text, ""}));
    }
    // Monitoring is on in about three scenarios out of four, so the end paths are exercised as
    // well as the listing.
    const bool monitoring = pick(4) != 0;

    // The copy gives both strategies the same starting machine, so their attempts and ends can be
    // compared one to one.
    fakes::FakeProcesses plainMachine = machine;
    TableModel plainTable = MakeResidualTable(), tableTable = MakeResidualTable();
    std::vector<std::string> plainLog, tableLog;
    // A second pass runs on the state the first pass's ends left behind, so ends that change later
    // answers are covered.
    for (int pass = 0; pass < 2; ++pass) {
      // Both lookups are built again for each pass so that each starts from the machine as it is
      // now.
      FreshLookups plain(plainMachine, own);
      BuildResidualTable(rules, plainTable, plain, monitoring, [&](const ProcessRule&, const std::string& l) { plainLog.push_back(l); });
      ProcessTable table(machine, own);
      BuildResidualTable(rules, tableTable, table, monitoring, [&](const ProcessRule&, const std::string& l) { tableLog.push_back(l); });
      ASSERT_EQ(tableTable.RowCount(), plainTable.RowCount()) << scenario;
      for (std::size_t row = 0; row < plainTable.RowCount(); ++row)
        EXPECT_EQ(tableTable.Row(row), plainTable.Row(row)) << scenario << " row " << row;
    }
    EXPECT_EQ(tableLog, plainLog) << scenario;
    EXPECT_EQ(machine.attempts, plainMachine.attempts) << scenario;
    EXPECT_EQ(machine.terminated, plainMachine.terminated) << scenario;
    EXPECT_EQ(machine.running.size(), plainMachine.running.size()) << scenario;
  }
}

// With the path cache kept from pass to pass, over processes that end, start, and take
// the ids of ended ones (another program, another path), every pass still gives the
// rows a fresh look would.
TEST(ProcessTable, WithItsPathCacheAnswersAsAFreshLookWhileProcessesComeAndGo) {
  std::mt19937 random(20181201);
  const std::vector<std::string> names = {"a.exe", "A.EXE", "b.exe", "main.exe", "other.exe"};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  int reused = 0;
  for (int scenario = 0; scenario < 200; ++scenario) {
    fakes::FakeProcesses machine;
    const std::vector<ProcessRule> rules = ProcessRulesOf(
        {{"", "main.exe", "甲：a.exe*乙：b.exe*丙：other.exe", ""}, {"", "nothing.exe", "丁：A.EXE*戊：b.exe", ""}});
    ImagePathCache cache;
    TableModel plainTable = MakeResidualTable(), cachedTable = MakeResidualTable();
    for (int pass = 0; pass < 6; ++pass) {
      // Between passes: some processes end, some start, some start under an ended id.
      std::vector<std::uint32_t> ended;
      // The loop goes from the back, so erasing index i never moves an element that has not been
      // visited yet.
      for (std::size_t i = machine.running.size(); i-- > 0;)
        if (pick(3) == 0) {
          ended.push_back(machine.running[i].processId);
          machine.running.erase(machine.running.begin() + static_cast<std::ptrdiff_t>(i));
        }
      for (std::size_t i = pick(4); i > 0; --i) {
        const std::string& name = names[pick(names.size())];
        // The pass number goes into the path, so a process that takes an ended id always has a
        // path different from the old one.
        const std::string path = "C:\\P" + std::to_string(pass) + "\\" + name;
        if (!ended.empty() && pick(2) == 0) {
          machine.StartWithId(ended.back(), name, path);
          ended.pop_back();
          ++reused;
        } else {
          machine.Start(name, path);
        }
      }
      FreshLookups plain(machine, 0);
      // With monitoring off nothing is ended, so the two tables differ only if the cache gives a
      // wrong path.
      BuildResidualTable(rules, plainTable, plain, false, [](const ProcessRule&, const std::string&) {});
      ProcessTable table(machine, 0, &cache);
      BuildResidualTable(rules, cachedTable, table, false, [](const ProcessRule&, const std::string&) {});
      ASSERT_EQ(cachedTable.RowCount(), plainTable.RowCount());
      for (std::size_t row = 0; row < plainTable.RowCount(); ++row)
        EXPECT_EQ(cachedTable.Row(row), plainTable.Row(row)) << scenario << " pass " << pass << " row " << row;
      // Ended processes are forgotten (an empty snapshot is taken for a failed one).
      if (!machine.running.empty()) {
        // The cache may not hold more entries than there are running processes, so ended processes
        // must be dropped. An empty machine is skipped.
        EXPECT_LE(cache.Size(), machine.running.size());
      }
    }
  }
  // The random draws must produce enough reused ids to exercise the case; otherwise the test would
  // pass without checking it.
  EXPECT_GT(reused, 100) << "ids taken over must occur often enough to prove anything";
}

// Read counts traced: pass 1 reads a and b (2). Pass 2 takes a from the cache and reads the
// unreadable b again (3). c.exe never runs and is never read.
TEST(ProcessTable, AProcessPathIsReadOnceWhileTheSameProcessRuns) {
  fakes::FakeProcesses machine;
  const std::vector<ProcessRule> rules = ProcessRulesOf({{"", "main.exe", "甲：a.exe*乙：b.exe*丙：c.exe", ""}});
  const std::uint32_t a = machine.Start("a.exe", "C:\\A\\a.exe");
  machine.Start("b.exe", "");  // its modules cannot be read
  ImagePathCache cache;
  TableModel residual = MakeResidualTable();
  const auto pass = [&] {
    ProcessTable table(machine, 0, &cache);
    BuildResidualTable(rules, residual, table, false, [](const ProcessRule&, const std::string&) {});
  };
  pass();
  EXPECT_EQ(machine.pathReads, 2);
  pass();
  // Only successful reads are cached, so an empty result is never taken as an answer.
  EXPECT_EQ(machine.pathReads, 3) << "a.exe from the cache; b.exe, unread, is asked again";
  EXPECT_EQ(residual.Cell(0, kResidualPathColumn), "C:\\A\\a.exe");

  // a.exe ends and another program gets its id: read afresh, never the old path.
  machine.running.erase(machine.running.begin());
  machine.StartWithId(a, "a.exe", "C:\\Elsewhere\\a.exe");
  // The reused id comes with a new process, so both a and b are read: 3 + 2 = 5. Row 0 is the 甲
  // entry, a.exe, with its new path.
  pass();
  EXPECT_EQ(machine.pathReads, 5);
  EXPECT_EQ(residual.Cell(0, kResidualPathColumn), "C:\\Elsewhere\\a.exe");

  // Without a creation time an id names no process for sure: nothing is kept.
  for (ProcessEntry& entry : machine.running) entry.creationTime = 0;
  pass();
  pass();
  EXPECT_EQ(machine.pathReads, 9);
  EXPECT_EQ(cache.Size(), 0u);
}

// Every way the program ends a process: the process it chose, by id, name and creation
// time. A process of the same name that took the id between the look and the end (the
// first one ended on its own) is another process, and is not ended.
TEST(EndingAProcess, NeverEndsAProcessThatTookTheIdOfTheOneChosen) {
  // Each way ends the child through a different route, and all must spare a process that took the
  // id before the end.
  struct Way {
    const char* name;
    std::function<bool(fakes::FakeProcesses&)> end;  // true when an end was attempted
  };
  const Way ways[] = {
      {"the pass's table", [](fakes::FakeProcesses& m) { ProcessTable t(m, 0); return t.EndChild("child.exe"); }},
      {"the pass's table with cached paths",
       [](fakes::FakeProcesses& m) {
         ImagePathCache cache;
         ProcessTable t(m, 0, &cache);
         return t.EndChild("child.exe");
       }},
      {"a fresh look", [](fakes::FakeProcesses& m) { FreshLookups f(m, 0); return f.EndChild("child.exe"); }},
      {"by name", [](fakes::FakeProcesses& m) { return TerminateProcessByName(m, "child.exe", false); }},
  };
  for (const Way& way : ways) {
    // Each way runs once on a plain machine and once on a machine where the hook swaps the process
    // just before the end.
    for (const bool reused : {false, true}) {
      fakes::FakeProcesses machine;
      const std::uint32_t child = machine.Start("child.exe", "C:\\Apps\\child.exe");
      if (reused) {
        // The hook runs between the choice and the end. It removes the chosen process and starts
        // one with the same id, a name that differs only in case, and a later start.
        machine.beforeTerminate = [&](std::uint32_t id) {
          // The hook clears itself, so only the first end attempt sees the swap.
          machine.beforeTerminate = nullptr;
          machine.running.erase(machine.running.begin());
          machine.StartWithId(id, "Child.exe", "C:\\Apps\\child.exe");  // same id, same name, later start
        };
      }
      way.end(machine);
      // Each way makes exactly one attempt on the chosen id, whether or not the swap happened.
      EXPECT_EQ(machine.attempts, std::vector<std::uint32_t>{child}) << way.name << (reused ? ", reused" : "");
      if (reused) {
        EXPECT_TRUE(machine.terminated.empty()) << way.name;
        ASSERT_EQ(machine.running.size(), 1u) << way.name;
        EXPECT_EQ(machine.running[0].processId, child) << way.name << ": the newcomer still runs";
      } else {
        EXPECT_EQ(machine.terminated, std::vector<std::uint32_t>{child}) << way.name;
      }
    }
  }
}

// ---------------------------------------------------------------- commands

struct CommandCase {
  // Each command is stored as a plain function pointer, so the table can be built from
  // capture-free lambdas.
  void (*command)(ProcessMonitor&);
  const char* name;
  int period;  // -1: left as it was
  MonitoringState state;
  const char* message;
};

// Each command runs twice on a fresh rig, for each of the starting periods 0, 3000 and 1000. Start
// sets 3000, resume and open set 1000, and stop, pause and close leave the period as it was. Every
// call writes one log line and one panel refresh.
TEST_F(ProcessMonitorTest, EachCommandSetsItsStateAndPeriodLogsAndRefreshes) {
  const CommandCase cases[] = {
      {[](ProcessMonitor& m) { m.StartProcessMonitoring(); }, "start", 3000, MonitoringState::kMonitoring,
       "     监控进程 开启"},
      {[](ProcessMonitor& m) { m.ResumeProcessMonitoring(); }, "resume", 1000, MonitoringState::kMonitoring,
       "     监控进程 开启"},
      {[](ProcessMonitor& m) { m.OpenProcessMonitoring(); }, "open", 1000, MonitoringState::kMonitoring,
       "     监控进程 开启"},
      {[](ProcessMonitor& m) { m.StopProcessMonitoring(); }, "stop", -1, MonitoringState::kNotMonitoring,
       "     监控进程 关闭"},
      {[](ProcessMonitor& m) { m.PauseProcessMonitoring(); }, "pause", -1, MonitoringState::kNotMonitoring,
       "     监控进程 关闭"},
      {[](ProcessMonitor& m) { m.CloseProcessMonitoring(); }, "close", -1, MonitoringState::kNotMonitoring,
       "     监控进程 关闭"},
  };
  for (const CommandCase& c : cases) {
    for (const int before : {0, 3000, 1000}) {
      fakes::ProcessMonitorRig r;
      fakes::FakeDesktop& fresh = r.desktop;
      // Setting the period first lets a command that must leave it unchanged be told apart from
      // one that sets it.
      fresh.timers.SetPeriod(TimerId::软件进程监控, before);
      c.command(r.monitor);
      c.command(r.monitor);  // none looks at the state: two log lines
      EXPECT_EQ(r.monitor.State(), c.state) << c.name;
      EXPECT_EQ(fresh.timers.Period(TimerId::软件进程监控), c.period < 0 ? before : c.period) << c.name;
      EXPECT_EQ(LogMessages(r.log.text), std::vector<std::string>(2, c.message)) << c.name;
      EXPECT_EQ(r.status.Refreshes(), 2) << c.name << ": the bar follows each switch";
      EXPECT_EQ(r.status.shown.back().state, c.state) << c.name;
      // The commands change only the process timer; the other timer keeps its period of 0.
      EXPECT_EQ(fresh.timers.Period(TimerId::弹窗拦截监控), 0) << c.name;
    }
  }
}

// Open sets a 1000 period and stop leaves it, so passes keep running once a second. They list the
// child but end it only after start turns monitoring back on.
TEST_F(ProcessMonitorTest, StopAfterOpenKeepsThePassesGoingEverySecondWithoutEnding) {
  AddRule("main.exe", "助手：child.exe");
  processes.Start("child.exe");
  rig.monitor.OpenProcessMonitoring();
  rig.monitor.StopProcessMonitoring();
  EXPECT_EQ(desktop.timers.Period(TimerId::软件进程监控), 1000);
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.RowCount(), 1u);
  EXPECT_TRUE(processes.attempts.empty());
  rig.monitor.StartProcessMonitoring();
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated.size(), 1u);
}

// ---------------------------------------------------------------- the lists' commands

// The lists' commands on their own rig: a real rule database in a temporary folder, the
// list read back from it after every change, the leftover-process monitor they switch.
class ProcessListTest : public ::testing::Test {
 protected:
  // A rule in the rules and the list only, as loading it would have put it there.
  void AddRule(const std::string& mainName, const std::string& ruleText, const std::string& path = "") {
    const std::size_t count = rig.processRules.Size();
    const std::vector<std::string> cells{std::to_string(count + 1), "窗口", mainName, ruleText, path,
                                         std::to_string(count + 100)};
    AppendProcessRow(rig.processRules, cells);
    rig.processList.AppendRow(cells);
  }
  std::vector<std::string> Log() const { return LogMessages(rig.log.text); }
  // The rule goes into the database only. The list shows it after Reload reads the database again.
  void StoreRule(const std::string& mainName, const std::string& ruleText, const std::string& path) {
    ASSERT_TRUE(ExecuteText(rig.database, AddProcessRuleStatement({"窗口", mainName, ruleText, path})));
  }
  void Reload() { rig.reloads.LoadProcessRules(); }
  // A right-click on the list, then the menu's item.
  void Choose(ListId list, int item) {
    // The queued index is what the fake menu answers when the command shows it.
    desktop.menus.choices.push_back(item);
    if (list == ListId::程序终结列表) rig.commands.ShowResidualMenu();
    else rig.commands.ShowProcessRuleMenu();
  }
  std::vector<std::string> RuleColumn(std::size_t column) const {
    std::vector<std::string> cells;
    const TableModel& table = rig.processList;
    for (std::size_t row = 0; row < table.RowCount(); ++row) cells.push_back(table.Cell(row, column));
    return cells;
  }

  fakes::ProcessListsRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  fakes::FakeProcesses& processes = desktop.processes;
};

// Separators appear as empty strings, which keeps the item indices visible in the expectations.
std::vector<std::string> Texts(const std::vector<MenuItem>& items) {
  std::vector<std::string> texts;
  for (const MenuItem& item : items) texts.push_back(item.text);
  return texts;
}

// The items that can be chosen.
std::vector<std::string> Enabled(const std::vector<MenuItem>& items) {
  std::vector<std::string> texts;
  for (const MenuItem& item : items)
    if (!item.text.empty() && item.enabled) texts.push_back(item.text);
  return texts;
}

TEST_F(ProcessListTest, BothMenusShowTheirItemsInOrder) {
  rig.commands.ShowProcessRuleMenu();
  rig.commands.ShowResidualMenu();
  ASSERT_EQ(desktop.menus.shown.size(), 2u);
  // The order here fixes the indices that Choose uses in the tests below.
  EXPECT_EQ(Texts(desktop.menus.shown[0]),
            (std::vector<std::string>{"添加数据", "修改信息", "删除选中", "清空列表", "", "结束进程", "打开路径", "",
                                      "开始监控", "停止监控", "", "导出规则…", "导入规则…"}));
  EXPECT_EQ(Texts(desktop.menus.shown[1]), (std::vector<std::string>{"打开监控", "关闭监控", "", "文件定位"}));
  // The fake menus had no choice queued, so both menus were dismissed.
  EXPECT_TRUE(rig.log.text.empty()) << "dismissed menus do nothing";
  EXPECT_TRUE(desktop.view.log.empty());
}

// 8 and 9 are the rule menu's start and stop; 0 and 1 are the residual menu's open and close. The
// periods show start setting 3000 and open setting 1000.
TEST_F(ProcessListTest, MonitoringItemsRunTheirCommands) {
  Choose(ListId::进程列表, 8);
  EXPECT_EQ(desktop.timers.Period(TimerId::软件进程监控), 3000);
  EXPECT_EQ(rig.monitor.State(), MonitoringState::kMonitoring);
  Choose(ListId::进程列表, 9);
  EXPECT_EQ(rig.monitor.State(), MonitoringState::kNotMonitoring);
  Choose(ListId::程序终结列表, 0);
  EXPECT_EQ(desktop.timers.Period(TimerId::软件进程监控), 1000);
  EXPECT_EQ(rig.monitor.State(), MonitoringState::kMonitoring);
  Choose(ListId::程序终结列表, 1);
  EXPECT_EQ(rig.monitor.State(), MonitoringState::kNotMonitoring);
  EXPECT_EQ(Log(), (std::vector<std::string>{"     监控进程 开启", "     监控进程 关闭", "     监控进程 开启",
                                             "     监控进程 关闭"}));
}

// What acts on a rule or a file is greyed while there is none to act on.
TEST_F(ProcessListTest, MenusGreyWhatActsOnNoRuleOrFile) {
  const std::vector<std::string> ruleFree = {"添加数据", "清空列表", "开始监控", "停止监控", "导出规则…", "导入规则…"};
  const std::vector<std::string> everyRuleItem = {"添加数据", "修改信息", "删除选中", "清空列表", "结束进程", "打开路径",
                                                  "开始监控", "停止监控", "导出规则…", "导入规则…"};
  // After the pass, residual row 0 is a.exe, which is not running, and row 1 is b.exe, which runs
  // with a path.
  AddRule("main.exe", "甲：a.exe*乙：b.exe");
  processes.Start("b.exe", R"(C:\Apps\b.exe)");
  rig.monitor.RunResidualPass();
  struct Case {
    const char* name;
    int ruleRow;
    int residualRow;
    std::vector<std::string> ruleMenu;
    std::vector<std::string> residualMenu;
  } cases[] = {
      {"nothing selected", -1, -1, ruleFree, {"打开监控", "关闭监控"}},
      {"a rule and a child that does not run", 0, 0, everyRuleItem, {"打开监控", "关闭监控"}},
      {"a child that runs", -1, 1, ruleFree, {"打开监控", "关闭监控", "文件定位"}},
  };
  for (const Case& c : cases) {
    rig.processList.Select(c.ruleRow);
    rig.residual.Select(c.residualRow);
    desktop.menus.shown.clear();
    // 修改信息 opens the editor only when a rule is selected, so editor runs count the cases that had
    // one.
    Choose(ListId::进程列表, 1);  // 修改信息: opens the editor only with a selected rule
    // Queues -1 for the residual menu, so it is shown and its items recorded.
    Choose(ListId::程序终结列表, -1);
    ASSERT_EQ(desktop.menus.shown.size(), 2u);
    EXPECT_EQ(Enabled(desktop.menus.shown[0]), c.ruleMenu) << c.name;
    // 文件定位 is enabled only when the selected residual row's child runs; row 0 does not count.
    EXPECT_EQ(Enabled(desktop.menus.shown[1]), c.residualMenu) << c.name;
  }
  EXPECT_EQ(desktop.editors.processEditorRuns, 1) << "only the case with a selected rule";
  rig.processList.Select(-1);
  // The command itself, not only the menu's grey state, refuses to open an editor with no rule
  // selected.
  rig.commands.Run(ProcessListCommand::kEdit);
  EXPECT_EQ(desktop.editors.processEditorRuns, 1) << "no empty editor for a change";
}

// Called directly, bypassing the greyed item, the delete beeps and warns instead of failing
// silently.
TEST_F(ProcessListTest, DeleteWithoutASelectionBeepsAndReportsTheFailure) {
  StoreRule("main.exe", "a：b.exe", "C:\\main.exe");
  Reload();
  rig.commands.DeleteProcessRule();  // the menu greys the item; the command still says why it cannot
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"beep", "warning:删除数据失败"}));
  EXPECT_EQ(rig.processList.RowCount(), 1u);
}

// Delete asks no question, renumbers column 0 from 1, and keeps each rule's stored record id (2
// and 3) in the record column.
TEST_F(ProcessListTest, DeleteRemovesTheSelectedRuleWithoutAskingAndRenumbers) {
  StoreRule("one.exe", "", "");
  StoreRule("two.exe", "", "");
  StoreRule("three.exe", "", "");
  Reload();
  rig.processList.Select(0);
  Choose(ListId::进程列表, 2);
  EXPECT_TRUE(desktop.dialogs.events.empty());
  EXPECT_EQ(RuleColumn(2), (std::vector<std::string>{"two.exe", "three.exe"}));
  EXPECT_EQ(RuleColumn(0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(RuleColumn(kProcessRecordColumn), (std::vector<std::string>{"2", "3"}));
  // The status panel's 程序列表 pane is drawn from the list by the main window at the
  // reload's refresh: the delete reads the list again, and it shows two rules then.
  EXPECT_EQ(rig.reloads.processLoads, 2) << "the refill after the first load";
  ASSERT_FALSE(rig.listsStatus.shown.empty());
  EXPECT_EQ(rig.listsStatus.shown.back().processRows, 2u);
}

// Item 3 is 清空列表. It beeps and asks, and a "no" answer leaves the database untouched, as the
// second Reload shows.
TEST_F(ProcessListTest, ClearAnsweredNoDeletesNothing) {
  StoreRule("one.exe", "", "");
  Reload();
  desktop.dialogs.answers = {false};
  Choose(ListId::进程列表, 3);
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"beep", "ask:是否删除全部数据，请确认当前操作"}));
  Reload();
  EXPECT_EQ(rig.processList.RowCount(), 1u) << "still stored";
}

TEST_F(ProcessListTest, ClearAnsweredYesDeletesEveryRuleAndRefillsOnce) {
  for (const char* name : {"one.exe", "two.exe", "three.exe"}) StoreRule(name, "", "");
  Reload();
  // Clearing the change list after the load leaves only the clear's own refresh to be counted.
  desktop.view.changedLists.clear();
  desktop.dialogs.answers = {true};
  Choose(ListId::进程列表, 3);
  EXPECT_EQ(rig.processList.RowCount(), 0u);
  EXPECT_EQ(desktop.view.changedLists, std::vector<ListId>{ListId::进程列表});
  // The clear must empty the stored table itself, not only the list shown.
  const auto stored = rig.database.Select("select * from 进程列表");
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->empty());
}

// Even with nothing stored, the clear beeps, asks, and refreshes the list once.
TEST_F(ProcessListTest, ClearAnsweredYesOnAnEmptyListRefillsOnce) {
  desktop.dialogs.answers = {true};
  Choose(ListId::进程列表, 3);
  EXPECT_EQ(desktop.dialogs.events.size(), 2u);
  EXPECT_EQ(desktop.view.changedLists, std::vector<ListId>{ListId::进程列表});
}

// Item 5 ends the first process whose name matches the rule's main name without ASCII case. The
// log shows the name as the rule stores it.
TEST_F(ProcessListTest, EndMainProcessLogsThenEndsTheFirstProcessOfTheName) {
  StoreRule("Main.exe", "a：b.exe", "C:\\main.exe");
  Reload();
  const std::uint32_t first = processes.Start("main.exe");
  processes.Start("MAIN.EXE");
  rig.processList.Select(0);
  Choose(ListId::进程列表, 5);
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{first});
  EXPECT_EQ(Log(), std::vector<std::string>{"     主动结束进程 Main.exe"});
  // This end is not a leftover end, and counting was never started, so CloseCount() stays empty.
  EXPECT_EQ(rig.monitor.CloseCount(), std::nullopt) << "not counted";
}

TEST_F(ProcessListTest, EndMainProcessSparesAProcessThatTookTheIdMeanwhile) {
  StoreRule("main.exe", "a：b.exe", "C:\\main.exe");
  Reload();
  const std::uint32_t first = processes.Start("main.exe");
  // The hook replaces the chosen process with one that has the same id and the same name. The end
  // must be attempted but must leave the newcomer running.
  processes.beforeTerminate = [&](std::uint32_t id) {
    processes.beforeTerminate = nullptr;
    processes.running.clear();
    processes.StartWithId(id, "main.exe");
  };
  rig.processList.Select(0);
  Choose(ListId::进程列表, 5);
  EXPECT_EQ(processes.attempts, std::vector<std::uint32_t>{first});
  EXPECT_TRUE(processes.terminated.empty());
  EXPECT_EQ(processes.running.size(), 1u);
}

// With no rule selected, the log line carries an empty name and nothing is attempted.
TEST_F(ProcessListTest, EndMainProcessWithoutASelectionOnlyLogs) {
  StoreRule("main.exe", "", "");
  Reload();
  processes.Start("main.exe");
  rig.commands.EndMainProcess();  // the menu greys the item
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_EQ(Log(), std::vector<std::string>{"     主动结束进程 "});
}

// Item 6 reveals only a path the shell reports as existing, but both attempts are logged.
TEST_F(ProcessListTest, LocateRuleFileLogsWhetherOrNotTheFileExists) {
  StoreRule("main.exe", "", "未知路径");
  StoreRule("tool.exe", "", R"(C:\Tools\tool.exe)");
  Reload();
  desktop.shell.existing.insert(R"(C:\Tools\tool.exe)");
  rig.processList.Select(0);
  Choose(ListId::进程列表, 6);
  rig.processList.Select(1);
  Choose(ListId::进程列表, 6);
  EXPECT_EQ(desktop.shell.revealed, std::vector<std::string>{R"(C:\Tools\tool.exe)"});
  EXPECT_EQ(Log(), (std::vector<std::string>{"     进程监控定位文件 未知路径",
                                             "     进程监控定位文件 C:\\Tools\\tool.exe"}));
}

// Residual row 0 is a.exe, which is not running, so 文件定位 does nothing there and logs nothing.
TEST_F(ProcessListTest, LocateResidualFileIgnoresAChildThatDoesNotRun) {
  AddRule("main.exe", "甲：a.exe*乙：b.exe");
  processes.Start("b.exe", R"(C:\Apps\b.exe)");
  desktop.shell.existing.insert(R"(C:\Apps\b.exe)");
  rig.monitor.RunResidualPass();
  rig.residual.Select(0);
  Choose(ListId::程序终结列表, 3);
  EXPECT_TRUE(desktop.shell.revealed.empty());
  EXPECT_TRUE(Log().empty());

  // Row 1 is b.exe, whose path exists. The pass run between the selection and the menu choice must
  // keep row 1 selected.
  rig.residual.Select(1);
  rig.monitor.RunResidualPass();  // a tick while the menu is open keeps the choice
  Choose(ListId::程序终结列表, 3);
  EXPECT_EQ(desktop.shell.revealed, std::vector<std::string>{R"(C:\Apps\b.exe)"});
  EXPECT_EQ(Log(), std::vector<std::string>{R"(     进程监控定位文件 C:\Apps\b.exe)"});
}

TEST_F(ProcessListTest, TheResidualSelectionFollowsItsMainProgramAndChild) {
  // Regression: the selection was kept by position, so after a rule was deleted "打开路径"
  // revealed another child's file.
  StoreRule("a.exe", "甲：a1.exe", "");
  // The rows are a1.exe, b1.exe and b2.exe. Selecting row 2 marks b.exe's b2.exe.
  StoreRule("b.exe", "乙：b1.exe*丙：b2.exe", "");
  Reload();
  processes.Start("a1.exe", R"(C:\Apps\a1.exe)");
  processes.Start("b2.exe", R"(C:\Apps\b2.exe)");
  desktop.shell.existing = {R"(C:\Apps\a1.exe)", R"(C:\Apps\b2.exe)"};
  rig.monitor.RunResidualPass();
  rig.residual.Select(2);  // b.exe's b2.exe
  rig.processList.Select(0);
  Choose(ListId::进程列表, 2);  // 删除选中: a.exe's rule goes, every row below moves up
  // After a.exe's rule is deleted, b2.exe moves to row 1 and the selection must move with it.
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.Selection(), 1);
  Choose(ListId::程序终结列表, 3);
  EXPECT_EQ(desktop.shell.revealed, std::vector<std::string>{R"(C:\Apps\b2.exe)"});

  // Another rule added and the lists reloaded: it still follows.
  StoreRule("c.exe", "丁：c1.exe", "");
  Reload();
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.Cell(static_cast<std::size_t>(rig.residual.Selection()), 2), "b2.exe");

  // Its rule deleted: nothing stays selected rather than a neighbour.
  rig.processList.Select(0);
  Choose(ListId::进程列表, 2);
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.residual.Selection(), -1);
  Choose(ListId::程序终结列表, 3);
  EXPECT_EQ(desktop.shell.revealed.size(), 1u);
}

TEST_F(ProcessListTest, DoubleClickAndEditorItemsOpenTheEditorInTheirModes) {
  StoreRule("main.exe", "", "");
  Reload();
  std::vector<EditorMode> modes;
  // The script records the mode each editor opened in; nothing is typed, so no dialog follows.
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, fakes::FakeProcessEditorView&) {
    modes.push_back(dynamic_cast<ProcessRuleEditor&>(editor).Opening().mode);
  };
  rig.commands.OnProcessRuleDoubleClick();
  EXPECT_TRUE(modes.empty()) << "a double-click without a row does nothing";
  rig.processList.Select(0);
  rig.commands.OnProcessRuleDoubleClick();
  Choose(ListId::进程列表, 0);
  Choose(ListId::进程列表, 1);
  // A double-click on a selected row and item 1 open in modify mode, and item 0 opens in add mode.
  EXPECT_EQ(modes, (std::vector<EditorMode>{EditorMode::kModify, EditorMode::kAdd, EditorMode::kModify}));
  EXPECT_EQ(desktop.view.visible, 1) << "shown again after each editor";
  EXPECT_TRUE(desktop.dialogs.events.empty()) << "nothing typed, nothing asked";
  EXPECT_TRUE(rig.log.text.empty());
  EXPECT_TRUE(desktop.view.log.empty());
}

// ---------------------------------------------------------------- start-up

class ProcessStartupTest : public ::testing::Test {
 protected:
  // Builds a fresh folder holding a database file with one rule, main.exe with 助手：child.exe. The
  // fake's local app data points at the folder, so start-up finds the database there.
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel-pstart-");
    // Removes any folder left by an earlier run, so every test starts from the same single rule.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "软件配置" / "Vantrel");
    desktop.files.localAppData = PathToUtf8(m_folder);
    const std::string database = PathToUtf8(m_folder / "软件配置" / "Vantrel" / "Orvane数据库.mdb");
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(database));
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(database));
    ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement({"主窗口", "main.exe", "助手：child.exe", "C:\\main.exe"})));
  }
  void TearDown() override { fs::remove_all(m_folder); }
  // Start-up reads its settings from this file inside the same folder.
  std::string SettingsPath() const { return PathToUtf8(m_folder) + "\\软件配置\\Vantrel\\配置文本.ini"; }

  fakes::FakeDesktop desktop;
  fs::path m_folder;
};

// child.exe runs and main.exe does not, so the first pass after loading ends the child. Panes 3, 5
// and 6 show the monitoring state, the residual row count and the close count.
TEST_F(ProcessStartupTest, OnePassAfterLoadingTheRulesEndsALeftoverAndTheRefreshShowsIt) {
  desktop.processes.Start("child.exe", R"(C:\Apps\child.exe)");
  App app(desktop.Ports());
  app.RunStartup();
  EXPECT_EQ(desktop.timers.Period(TimerId::软件进程监控), 3000) << "the setting is on unless it reads 假";
  EXPECT_EQ(desktop.processes.terminated.size(), 1u);
  EXPECT_EQ(app.Model().程序终结列表.Cell(0, 4), R"(C:\Apps\child.exe)");
  EXPECT_EQ(desktop.view.panes[3], "进程监控：监控中");
  EXPECT_EQ(desktop.view.panes[5], "残留进程：1");
  EXPECT_EQ(desktop.view.panes[6], "关闭次数：1");
  const auto log = LogMessages(desktop.view.log);
  ASSERT_GE(log.size(), 2u);
  // The switch-on line comes just before the end line, so monitoring is on when that first pass
  // runs.
  EXPECT_EQ(log[log.size() - 2], "     监控进程 开启");
  EXPECT_EQ(log.back(), "     终结进程 助手");
}

TEST_F(ProcessStartupTest, WithTheSettingOffThePassListsButEndsNothing) {
  // With 进程终结 set to 假, start-up leaves the process timer at 0, and the pass lists the child
  // without ending it.
  desktop.settingsFile.files[SettingsPath()]["进程终结"] = "假";
  desktop.processes.Start("child.exe", R"(C:\Apps\child.exe)");
  App app(desktop.Ports());
  app.RunStartup();
  EXPECT_EQ(desktop.timers.Period(TimerId::软件进程监控), 0);
  EXPECT_TRUE(desktop.processes.attempts.empty());
  EXPECT_EQ(app.Model().程序终结列表.Cell(0, 4), R"(C:\Apps\child.exe)");
  EXPECT_EQ(desktop.view.panes[3], "进程监控：未监控");
  EXPECT_EQ(desktop.view.panes[6], "关闭次数：0");
}

// The instance name is already present, so this start is a second one. Its own window and the
// running instance's hidden window are both skipped, and the visible window is activated.
TEST_F(ProcessStartupTest, ASecondStartActivatesTheRunningInstanceAndNotItself) {
  desktop.instance.names.insert(text::kInstanceEventName);
  // With an argument, as autostart starts it: the running instance is looked for, not asked.
  desktop.self.commandLine = R"("C:\Program Files\Vantrel\Vantrel.exe" -kqx)";
  // The new process comes first in the snapshot, with a visible window of its own.
  desktop.self.processId = desktop.processes.Start("Vantrel.exe");
  const std::uint32_t running = desktop.processes.Start("VANTREL.EXE");
  fakes::FakeWindow own, first, hidden;
  own.processId = desktop.self.processId;
  hidden.processId = running;
  hidden.visible = false;
  first.processId = running;
  desktop.windows.Add(own);
  desktop.windows.Add(hidden);
  const WindowHandle window = desktop.windows.Add(first);
  App app(desktop.Ports());
  app.RunStartup();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"activate " + std::to_string(window)});
  EXPECT_TRUE(desktop.self.exited);
  // The second start exits without ever showing its own view.
  EXPECT_EQ(desktop.view.visible, -1);
}

// The running instance has only a hidden window, so nothing is activated. The fake clock shows the
// search waiting between 1000 and 2100 ticks before giving up.
TEST_F(ProcessStartupTest, ASecondStartGivesUpSoonOnAnInstanceHiddenInTheTray) {
  desktop.instance.names.insert(text::kInstanceEventName);
  // With an argument, as autostart starts it: the running instance is looked for, not asked.
  desktop.self.commandLine = R"("C:\Program Files\Vantrel\Vantrel.exe" -kqx)";
  desktop.self.processId = desktop.processes.Start("Vantrel.exe");
  fakes::FakeWindow trayOnly;
  trayOnly.processId = desktop.processes.Start("Vantrel.exe");
  trayOnly.visible = false;
  desktop.windows.Add(trayOnly);
  App app(desktop.Ports());
  app.RunStartup();
  EXPECT_TRUE(desktop.windows.actions.empty());
  EXPECT_TRUE(desktop.self.exited);
  EXPECT_GE(desktop.clock.ticks, 1000u);
  EXPECT_LE(desktop.clock.ticks, 2100u);
}

}  // namespace
}  // namespace vantrel
