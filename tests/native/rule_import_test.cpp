// The import chain on its own, with no window and no one to ask: read → check → plan
// against what is stored → apply in one transaction, into the user's table or a target
// kept apart from it (as a subscription's list is).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/editor_rigs.h"
#include "fakes/rule_fixtures.h"
#include "fakes/statement_texts.h"
#include "platform/utf8_path.h"
#include "rulepacks/rule_import.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; tests compare the database file byte for byte before and
// after to prove nothing was written.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  // trunc makes each case replace the previous bad.json completely, so no bytes from an earlier
  // case remain.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string PopupFile(const std::string& rules) {
  // Wraps rule objects in a version 1 pop-up pack; the caller supplies the comma-separated
  // entries.
  return R"({"format":"vantrel-rules","version":1,"kind":"popup","rules":[)" + rules + "]}";
}

// Builds one rule object by plain concatenation with no escaping, so text must already be valid
// JSON; size and action are fixed, and an empty title and class give a rule with no target.
std::string PopupEntry(const std::string& title, const std::string& cls = "C", const std::string& source = "") {
  return R"({"title":")" + title + R"(","class":")" + cls + R"(","size":"0 x 0","action":"关闭","source":")" + source +
         R"("})";
}

// A target kept apart from the user's rules, as a subscription's list is: planned against
// the user's rules (given), replaced whole by each apply, or refusing the write.
class SeparateList final : public RuleImportTarget<PopupRule> {
 public:
  // Returns the user's rules, not this list's own, so a plan counts as duplicates what the user
  // already has; nullopt stands for a list that cannot be read.
  std::optional<std::vector<PopupRule>> Present() override {
    ++reads;
    return readable ? std::optional(userRules) : std::nullopt;
  }
  // The write is counted even when refused, and an accepted write replaces the held rules whole
  // instead of appending.
  bool Apply(const std::vector<PopupRule>& additions) override {
    ++writes;
    if (refuseWrites) return false;
    rules = additions;
    return true;
  }

  std::vector<PopupRule> userRules;
  std::vector<PopupRule> rules;  // what the list holds
  bool readable = true;
  bool refuseWrites = false;
  int reads = 0;
  int writes = 0;
};

std::vector<std::string> TitlesOf(const std::vector<PopupRule>& rules) {
  std::vector<std::string> titles;
  for (const PopupRule& rule : rules) titles.push_back(rule.title.value_or("<any>"));
  return titles;
}

class RuleImportTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, files then db then store then popups, each using the
  // one before; the constructor connects db to the folder's database file.
  RuleImportTest() { EXPECT_TRUE(db.ConnectDatabase(files.Path())); }
  std::string PathIn(const std::string& name) const { return PathToUtf8(files.folder / Utf8Path(name)); }
  std::string DatabaseBytes() const { return ReadBytes(Utf8Path(files.Path())); }

  fakes::RuleDatabaseFolder files{"vantrel-rule-import-"};
  RuleDatabase db;
  RuleStore store{db};
  UserRuleTable<PopupRule> popups{store};
};

TEST_F(RuleImportTest, ABadFileIsRefusedWholeBeforeAnythingIsPlannedOrWritten) {
  ASSERT_TRUE(store.Add(PopupRulesOf({{"kept", "C", "0 x 0", "关闭", ""}})[0]));
  const std::string before = DatabaseBytes();
  struct Case {
    const char* what;
    std::string bytes;
    RulePackFault fault;
    std::size_t rule;
  };
  // rule is the 1-based place of the faulty rule in the file, or 0 for faults of the file as a
  // whole: the bare 1 after two good entries is rule 3, and a 256-character title is over the
  // field cap.
  const Case cases[] = {
      {"a bad third rule after two good ones", PopupFile(PopupEntry("a") + "," + PopupEntry("b") + ",1"),
       RulePackFault::RuleNotAnObject, 3},
      {"a rule with neither class nor title", PopupFile(PopupEntry("a") + "," + PopupEntry("", "")),
       RulePackFault::NoTarget, 2},
      {"a value over the cap", PopupFile(PopupEntry(std::string(256, 'x'))), RulePackFault::FieldTooLong, 1},
      {"not JSON", "<html>", RulePackFault::NotJson, 0},
      {"over the size cap", std::string(kRulePackMaxBytes + 1, ' '), RulePackFault::TooLarge, 0},
  };
  for (const Case& c : cases) {
    // Bytes from anywhere, and the same bytes as a file: the same fault, nothing taken.
    const RulePackResult fromBytes = CheckRulePack(c.bytes);
    ASSERT_TRUE(std::holds_alternative<RulePackError>(fromBytes)) << c.what;
    EXPECT_EQ(std::get<RulePackError>(fromBytes).fault, c.fault) << c.what;
    EXPECT_EQ(std::get<RulePackError>(fromBytes).rule, c.rule) << c.what;
    // The same bytes go through the file path and must give the same fault; only the fault is
    // compared for files.
    WriteBytes(Utf8Path(PathIn("bad.json")), c.bytes);
    const RulePackResult fromFile = ReadRulePackFile(PathIn("bad.json"));
    ASSERT_TRUE(std::holds_alternative<RulePackError>(fromFile)) << c.what;
    EXPECT_EQ(std::get<RulePackError>(fromFile).fault, c.fault) << c.what;
  }
  const RulePackResult missing = ReadRulePackFile(PathIn("not there.json"));
  ASSERT_TRUE(std::holds_alternative<RulePackError>(missing));
  EXPECT_EQ(std::get<RulePackError>(missing).fault, RulePackFault::Unreadable);
  // Checking never touches the database: its file is byte for byte what it was before the first
  // case.
  EXPECT_EQ(DatabaseBytes(), before);
}

TEST_F(RuleImportTest, DuplicatesAreSkippedAndTheRestAddedInFileOrder) {
  ASSERT_TRUE(store.Add(PopupRulesOf({{"b", "C", "0 x 0", "关闭", ""}})[0]));
  const RulePackResult checked = CheckRulePack(
      PopupFile(PopupEntry("a") + "," + PopupEntry("b") + "," + PopupEntry("c") + "," + PopupEntry("a")));
  ASSERT_TRUE(std::holds_alternative<RulePack>(checked));
  const auto plan = PlanImport(popups, std::get<RulePack>(checked).popupRules);
  ASSERT_TRUE(plan.has_value());
  // With b stored, the file a, b, c, a plans a and c, positions 0 and 2 being their 0-based places
  // in the file; the stored b and the second a are the two duplicates.
  EXPECT_EQ(TitlesOf(plan->additions), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(plan->positions, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(plan->duplicates, 2u) << "one stored already, one earlier in the file";
  EXPECT_TRUE(plan->concerns.empty());

  ASSERT_TRUE(ApplyImport(popups, *plan));
  // Additions go after what is stored, in file order.
  EXPECT_EQ(TitlesOf(store.LoadPopupRules().value()), (std::vector<std::string>{"b", "a", "c"}));
  // Planned again, everything is there already: nothing to add, and applying it changes nothing.
  const auto again = PlanImport(popups, std::get<RulePack>(checked).popupRules);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->additions.empty());
  // Now all four entries are duplicates, and applying an empty plan succeeds without changing a
  // byte of the file.
  EXPECT_EQ(again->duplicates, 4u);
  const std::string before = DatabaseBytes();
  EXPECT_TRUE(ApplyImport(popups, *again));
  EXPECT_EQ(DatabaseBytes(), before);
}

TEST_F(RuleImportTest, ConcernsAreTypedAndNameTheirRulesPlaceInTheFile) {
  ASSERT_TRUE(store.Add(PopupRulesOf({{"", "Shell_TrayWnd", "0 x 0", "关闭", ""}})[0]));
  // The stored Shell_TrayWnd rule makes entry 0 a duplicate, so it gets no concern; concern
  // positions are 0-based places in the file, and the doubled backslashes in the raw strings are
  // JSON escapes that parse to single ones.
  const RulePackResult checked = CheckRulePack(PopupFile(
      PopupEntry("", "Shell_TrayWnd") + "," +  // a duplicate: not reviewed, whatever it names
      PopupEntry("a") + "," + PopupEntry("", "vantrelmainwindow") + "," +
      PopupEntry("b", "C", R"(\\\\server\\share\\ad.exe)") + "," + PopupEntry("c", "C", R"(\\\\.\\PhysicalDrive0)")));
  ASSERT_TRUE(std::holds_alternative<RulePack>(checked));
  const auto plan = PlanImport(popups, std::get<RulePack>(checked).popupRules);
  ASSERT_TRUE(plan.has_value());
  const std::vector<RuleConcern> expected = {
      {2, ConcernKind::kOwnClass, "vantrelmainwindow"},
      {3, ConcernKind::kNetworkSource, "\\\\server\\share\\ad.exe"},
      {4, ConcernKind::kDeviceSource, "\\\\.\\PhysicalDrive0"},
  };
  EXPECT_EQ(plan->concerns, expected);
  // Of these kinds, only the own-class concern counts as naming something protected; the network
  // source does not.
  EXPECT_TRUE(NamesProtected(plan->concerns[0].kind));
  EXPECT_FALSE(NamesProtected(plan->concerns[1].kind));
  EXPECT_EQ(Shown({plan->concerns[0]})[0].text, "窗口类名属于 Vantrel 自己的窗口，受保护，不会拦截：vantrelmainwindow");
}

TEST_F(RuleImportTest, ProcessRulesAreReviewedAgainstWhatRunsNow) {
  UserRuleTable<ProcessRule> processes(store);
  const RulePackResult checked = CheckRulePack(
      R"({"format":"vantrel-rules","version":1,"kind":"process","rules":[)"
      R"({"title":"w","program":"main.exe","ruleText":"助手：child.exe*壳：explorer.exe","path":""}]})");
  ASSERT_TRUE(std::holds_alternative<RulePack>(checked));
  const auto& incoming = std::get<RulePack>(checked).processRules;
  // The rule text names two children joined by *; the running list given here has an entry for
  // child.exe, so child.exe would be ended now and explorer.exe is reported as protected.
  const auto running = PlanImport(processes, incoming, {{100, "child.exe"}});
  ASSERT_TRUE(running.has_value());
  EXPECT_EQ(running->concerns, (std::vector<RuleConcern>{{0, ConcernKind::kWouldEndNow, "child.exe"},
                                                          {0, ConcernKind::kProtectedChild, "explorer.exe"}}));
  // With no running list, only the protected-child concern remains.
  const auto idle = PlanImport(processes, incoming);
  ASSERT_TRUE(idle.has_value());
  EXPECT_EQ(idle->concerns, (std::vector<RuleConcern>{{0, ConcernKind::kProtectedChild, "explorer.exe"}}));
}

TEST_F(RuleImportTest, TheAdditionsGoInOneTransactionOrNotAtAll) {
  ASSERT_TRUE(store.Add(PopupRulesOf({{"kept", "C", "0 x 0", "关闭", ""}})[0]));
  // A rule the file allows but the table refuses stands for any later insert that fails.
  ASSERT_TRUE(ExecuteText(db, "create trigger refuse_third before insert on 弹窗拦截 when new.窗口标题 = 'third' "
                              "begin select raise(abort, 'refused'); end"));
  const std::string before = DatabaseBytes();
  const RulePackResult checked = CheckRulePack(
      PopupFile(PopupEntry("first") + "," + PopupEntry("second") + "," + PopupEntry("third")));
  ASSERT_TRUE(std::holds_alternative<RulePack>(checked));
  const auto plan = PlanImport(popups, std::get<RulePack>(checked).popupRules);
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->additions.size(), 3u);
  EXPECT_FALSE(ApplyImport(popups, *plan));
  EXPECT_EQ(DatabaseBytes(), before);
  EXPECT_EQ(TitlesOf(store.LoadPopupRules().value()), std::vector<std::string>{"kept"});
}

TEST_F(RuleImportTest, ATableThatCannotBeReadPlansNothing) {
  // A store on a database that was never connected cannot read its rules, so PlanImport returns no
  // plan instead of an empty one.
  RuleDatabase closed;  // never connected
  RuleStore nowhere(closed);
  UserRuleTable<PopupRule> table(nowhere);
  EXPECT_FALSE(PlanImport(table, PopupRulesOf({{"a", "C", "0 x 0", "关闭", ""}})).has_value());
}

TEST(RuleImportApart, AListKeptApartIsPlannedAgainstTheUsersRulesAndReplacedWhole) {
  SeparateList list;
  list.userRules = PopupRulesOf({{"mine", "C", "0 x 0", "关闭", ""}});
  list.rules = PopupRulesOf({{"old", "C", "0 x 0", "关闭", ""}});
  const RulePackResult checked = CheckRulePack(PopupFile(PopupEntry("mine") + "," + PopupEntry("new")));
  ASSERT_TRUE(std::holds_alternative<RulePack>(checked));
  const auto plan = PlanImport(list, std::get<RulePack>(checked).popupRules);
  ASSERT_TRUE(plan.has_value());
  // "mine" is one of the user's rules, so it is skipped and only "new" is planned.
  EXPECT_EQ(plan->duplicates, 1u) << "a rule the user has already is not repeated";
  ASSERT_TRUE(ApplyImport(list, *plan));
  EXPECT_EQ(TitlesOf(list.rules), std::vector<std::string>{"new"}) << "the old list is replaced, not added to";
  EXPECT_EQ(TitlesOf(list.userRules), std::vector<std::string>{"mine"}) << "the user's rules are never touched";

  // A write that fails leaves the list as it was; an unreadable one is never written.
  list.refuseWrites = true;
  const auto next = PlanImport(list, PopupRulesOf({{"newer", "C", "0 x 0", "关闭", ""}}));
  ASSERT_TRUE(next.has_value());
  // The refused Apply reports false, and the list keeps "new".
  EXPECT_FALSE(ApplyImport(list, *next));
  EXPECT_EQ(TitlesOf(list.rules), std::vector<std::string>{"new"});
  list.readable = false;
  const int writes = list.writes;
  // An unreadable list gives no plan, and writes stays the same, so Apply is never reached.
  EXPECT_FALSE(PlanImport(list, PopupRulesOf({{"x", "C", "0 x 0", "关闭", ""}})).has_value());
  EXPECT_EQ(list.writes, writes);
}

}  // namespace
}  // namespace vantrel
