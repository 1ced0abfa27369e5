// Taking over an earlier version's Jet 4 database. No Jet file holding our own tables is
// available here, so the fixtures' tables stand in for them through JetRuleSource; the
// look-up of our own table names is covered by the fixtures lacking them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "storage/jet/jet_database.h"
#include "storage/rule_database.h"
#include "storage/rule_takeover.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The fixture folder is fixed at build time through VANTREL_FIXTURES_DIR. Each test that needs a
// Jet file first asserts that the folder exists, so a missing folder fails with its path rather
// than with a copy error deeper in.
fs::path FixturesDir() { return fs::path(VANTREL_FIXTURES_DIR) / "jet4"; }

// Reads the whole file as raw bytes so a file can be compared byte for byte before and after a
// take-over. A file that cannot be opened gives an empty vector.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names are sorted so the comparison with an expected list does not depend on directory order.
// The tests use it to prove that nothing else, such as a kept copy or a half-written database, was
// left beside the database file.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(PathToUtf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RuleTakeOver : public testing::Test {
 protected:
  // Each test starts from an empty folder: remove_all clears anything left by an earlier run that
  // stopped part-way, before the folder is created again. The database name mixes ASCII and CJK
  // characters, so every take-over goes through the UTF-8 path conversions, including for the kept
  // copy's name.
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel_takeover_");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_path = PathToUtf8(m_folder) + "/Orvane数据库.mdb";
  }
  void TearDown() override { fs::remove_all(m_folder); }

  // copy_file with default options refuses an existing target, which is why the loop test removes
  // the file before each fixture. Setting owner read/write makes the copy writable whatever the
  // fixture's permissions are. The returned bytes are the reference that "left as it was" is
  // checked against.
  Bytes PlaceFixture(const std::string& name) {
    fs::copy_file(FixturesDir() / (name + ".mdb"), Utf8Path(m_path));
    fs::permissions(Utf8Path(m_path), fs::perms::owner_read | fs::perms::owner_write);
    return ReadFile(Utf8Path(m_path));
  }

  // The fixture's table as the reader gives it, for comparing what was taken over.
  static jet::JetTable JetRows(const Bytes& bytes, const std::string& table) {
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void. Reading the table through the Jet reader lets the expected values follow
    // the fixture instead of being written out in the test.
    const auto database = jet::OpenJet(bytes);
    EXPECT_TRUE(database);
    const auto rows = database->ReadTable(table);
    EXPECT_TRUE(rows);
    return *rows;
  }

  fs::path m_folder;
  std::string m_path;
};

// fixedTextTestV2003's "users" standing in for both of our tables.
JetRuleSource UsersAsRules() {
  JetRuleSource source;
  source.popups = {"users", "i_user_id",
                   {"c_user_login", "c_user_pwd", "c_user_session", "c_user_name", "c_flag_"}};
  source.processes = {"users", "i_user_type", {"c_user_name", "", "c_user_login", "c_user_session"}};
  return source;
}

// "users" has two rows, so each rule table receives two rules. The original file is renamed by
// inserting ".jet4" before ".mdb", and the SQLite database then takes the original name, which
// leaves exactly two files in the folder.
TEST_F(RuleTakeOver, KeepsRecordNumbersOrderAndTextsAndNumbersNewRulesAfterThem) {
  ASSERT_TRUE(fs::is_directory(FixturesDir())) << "Jet 4 fixtures missing: " << FixturesDir();
  const Bytes original = PlaceFixture("fixedTextTestV2003");
  TakeOverOptions options;
  options.source = UsersAsRules();
  const TakeOverResult result = TakeOverJetDatabase(m_path, options);
  ASSERT_EQ(result.outcome, TakeOverOutcome::kTakenOver) << result.error;
  EXPECT_EQ(result.popupRules, 2);
  EXPECT_EQ(result.processRules, 2);
  EXPECT_EQ(PathToUtf8(Utf8Path(result.keptAs).filename()), "Orvane数据库.jet4.mdb");
  EXPECT_EQ(ReadFile(Utf8Path(result.keptAs)), original);  // kept aside, unchanged
  EXPECT_EQ(FolderEntries(m_folder),
            (std::vector<std::string>{"Orvane数据库.jet4.mdb", "Orvane数据库.mdb"}));
  // This only checks that the counts appear somewhere in the log line: each count is 2, so finding
  // a "2" is enough.
  EXPECT_NE(TakeOverLogLine(result).find("2"), std::string::npos);

  const jet::JetTable users = JetRows(original, "users");
  RuleDatabase database;
  ASSERT_TRUE(database.ConnectDatabase(m_path));
  // Rows are compared by position, which checks that the take-over keeps the order in which the
  // Jet reader returned them, and that record numbers are copied as they are and not renumbered.
  const auto popups = database.Select(kSelectPopupRules);
  ASSERT_TRUE(popups);
  ASSERT_EQ(popups->size(), users.rows.size());
  const char* const popupColumns[] = {"窗口标题", "窗口类名", "窗口大小", "拦截方式", "弹窗来源"};
  for (std::size_t r = 0; r < users.rows.size(); ++r) {
    const auto& jet = users.rows[r];
    const auto& record = (*popups)[r];
    EXPECT_EQ(record.Get("编号序列"), *jet[users.ColumnIndex("i_user_id")]);
    for (std::size_t c = 0; c < 5; ++c) {
      EXPECT_EQ(record.Get(popupColumns[c]),
                *jet[users.ColumnIndex(options.source.popups.columns[c])]);
    }
  }
  const auto processes = database.Select(kSelectProcessRules);
  ASSERT_TRUE(processes);
  ASSERT_EQ(processes->size(), 2u);
  // Process record numbers come from i_user_type, so for this table they differ from the popup
  // record numbers.
  EXPECT_EQ((*processes)[0].Get("编号序列"), *users.rows[0][users.ColumnIndex("i_user_type")]);
  EXPECT_EQ((*processes)[1].Get("主程序名"), *users.rows[1][users.ColumnIndex("c_user_name")]);
  EXPECT_EQ((*processes)[1].Get("进程名称"), "");

  // New rules are numbered after the highest number taken over.
  ASSERT_TRUE(ExecuteText(database, AddPopupRuleStatement({"t", "c", "0 x 0", "关闭", ""})));
  ASSERT_TRUE(ExecuteText(database, AddProcessRuleStatement({"a", "b.exe", "r", "p"})));
  const auto newPopup = database.Select("select max(编号序列) as n from 弹窗拦截");
  const auto newProcess = database.Select("select max(编号序列) as n from 进程列表");
  ASSERT_TRUE(newPopup && newProcess);
  EXPECT_EQ(newPopup->front().Get("n"), "3");  // users' ids are 1 and 2
  EXPECT_EQ(newProcess->front().Get("n"),
            std::to_string(std::stoll(*users.rows[1][users.ColumnIndex("i_user_type")]) + 1));

  // A later start finds the SQLite file and does nothing more.
  EXPECT_EQ(TakeOverJetDatabase(m_path, options).outcome, TakeOverOutcome::kNotJet);
}

TEST_F(RuleTakeOver, UnicodeTextsComeOverIntact) {
  ASSERT_TRUE(fs::is_directory(FixturesDir())) << "Jet 4 fixtures missing: " << FixturesDir();
  const Bytes original = PlaceFixture("testUnicodeCompV2003");
  TakeOverOptions options;
  // Both rule kinds read the same "Table": ID as the record number and "Unicode" in the first
  // popup slot and the third process slot. The loop reads Jet columns 0 and 1 as these two
  // columns.
  options.source.popups = {"Table", "ID", {"Unicode", "", "", "", ""}};
  options.source.processes = {"Table", "ID", {"", "", "Unicode", ""}};
  const TakeOverResult result = TakeOverJetDatabase(m_path, options);
  ASSERT_EQ(result.outcome, TakeOverOutcome::kTakenOver) << result.error;
  const jet::JetTable table = JetRows(original, "Table");
  RuleDatabase database;
  ASSERT_TRUE(database.ConnectDatabase(m_path));
  const auto popups = database.Select(kSelectPopupRules);
  const auto processes = database.Select(kSelectProcessRules);
  ASSERT_TRUE(popups && processes);
  ASSERT_EQ(popups->size(), table.rows.size());
  ASSERT_EQ(processes->size(), table.rows.size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    EXPECT_EQ((*popups)[r].Get("编号序列"), *table.rows[r][0]);
    EXPECT_EQ((*popups)[r].Get("窗口标题"), *table.rows[r][1]);
    EXPECT_EQ((*processes)[r].Get("规则文本"), *table.rows[r][1]);
  }
  // One fixed row is also checked against a literal Cyrillic text, so a reader and a writer that
  // garbled the text in the same way would still fail.
  EXPECT_EQ((*popups)[2].Get("窗口标题"), "Мир");
}

// None of these fixtures has our own table names. empty2003 also covers a database that has no
// user tables at all.
const char* const kFixtures[] = {"testUnicodeCompV2003", "delTestV2003", "overflowTestV2003",
                                 "fixedTextTestV2003", "empty2003"};

TEST_F(RuleTakeOver, JetFileWithoutOurTablesIsLeftAsItWas) {
  ASSERT_TRUE(fs::is_directory(FixturesDir())) << "Jet 4 fixtures missing: " << FixturesDir();
  // Without options the take-over looks up our own table names. Each fixture lacks them, so the
  // error must name 弹窗拦截, and the file and folder must stay untouched.
  for (const char* fixture : kFixtures) {
    fs::remove(Utf8Path(m_path));
    const Bytes original = PlaceFixture(fixture);
    const TakeOverResult result = TakeOverJetDatabase(m_path);
    EXPECT_EQ(result.outcome, TakeOverOutcome::kFailed) << fixture;
    EXPECT_NE(result.error.find("弹窗拦截"), std::string::npos) << fixture << ": " << result.error;
    EXPECT_EQ(ReadFile(Utf8Path(m_path)), original) << fixture;
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"}) << fixture;
  }
}

// Only the popup mapping is replaced; the process mapping stays the valid one from UsersAsRules,
// so each failure can only come from the popup mapping.
struct BadSourceCase {
  const char* name;
  JetRuleTable popups;
};

TEST_F(RuleTakeOver, UnusableColumnsAreRefused) {
  ASSERT_TRUE(fs::is_directory(FixturesDir())) << "Jet 4 fixtures missing: " << FixturesDir();
  // Each mapping must be refused before anything is written: a column that does not exist, a
  // record number read from a text column, a text slot filled from date or number columns, and a
  // record-number column whose values repeat.
  const BadSourceCase cases[] = {
      {"missing column", {"users", "i_user_id", {"c_user_login", "nope", "", "", ""}}},
      {"record number of text", {"users", "c_user_login", {"", "", "", "", ""}}},
      {"text column holding dates", {"users", "i_user_id", {"d_stamp_", "", "", "", ""}}},
      {"text column holding numbers", {"users", "i_user_id", {"i_user_flags", "", "", "", ""}}},
      {"repeated record numbers", {"users", "i_user_flags", {"", "", "", "", ""}}},
  };
  // The fixture is placed once for all cases. Each case checks that the bytes are unchanged and
  // that there is no extra file, so a case that left debris would fail the cases after it.
  const Bytes original = PlaceFixture("fixedTextTestV2003");
  for (const auto& c : cases) {
    TakeOverOptions options;
    options.source = UsersAsRules();
    options.source.popups = c.popups;
    const TakeOverResult result = TakeOverJetDatabase(m_path, options);
    EXPECT_EQ(result.outcome, TakeOverOutcome::kFailed) << c.name;
    EXPECT_FALSE(result.error.empty()) << c.name;
    EXPECT_EQ(ReadFile(Utf8Path(m_path)), original) << c.name;
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"}) << c.name;
  }
}

struct StepFailure {
  const char* step;
  int passes;  // how many times the step may go ahead before it fails
};

TEST_F(RuleTakeOver, FailureAtAnyStepLeavesTheJetFileInPlaceAndNoNewDatabase) {
  ASSERT_TRUE(fs::is_directory(FixturesDir())) << "Jet 4 fixtures missing: " << FixturesDir();
  // "insert" with 0, 1 and 3 passes fails the first, second and fourth insert. The fourth needs
  // all four rows (2 popups and 2 processes) to be inserted. "keep aside" and "into place" fail
  // the renaming steps.
  const StepFailure failures[] = {
      {"insert", 0}, {"insert", 1}, {"insert", 3}, {"keep aside", 0}, {"into place", 0}};
  const Bytes original = PlaceFixture("fixedTextTestV2003");
  for (const auto& failure : failures) {
    int passes = failure.passes;
    int asked = 0;
    TakeOverOptions options;
    options.source = UsersAsRules();
    // The hook allows every other step. For the chosen step it counts the calls and lets `passes`
    // of them through. With passes 1: the first call compares 1 > 0, returns true and passes
    // becomes 0; the second call compares 0 > 0 and fails.
    options.proceed = [&](std::string_view step) {
      if (step != failure.step) return true;
      ++asked;
      return passes-- > 0;
    };
    const TakeOverResult result = TakeOverJetDatabase(m_path, options);
    const std::string name = std::string(failure.step) + " after " + std::to_string(failure.passes);
    // asked must exceed passes, which proves that the call meant to fail was actually made, rather
    // than the run ending earlier for some other reason.
    EXPECT_GT(asked, failure.passes) << name;  // the failure really was reached
    EXPECT_EQ(result.outcome, TakeOverOutcome::kFailed) << name;
    // Whichever step fails, the original Jet file stays under its name with its bytes, and neither
    // a kept copy nor a new database remains.
    EXPECT_EQ(ReadFile(Utf8Path(m_path)), original) << name;
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"}) << name;
  }
}

TEST_F(RuleTakeOver, NothingHappensWithoutAJetFile) {
  // With no file at all, and then with a SQLite file made by CreateDatabaseFile, the take-over
  // reports kNotJet and does not rewrite the file or add any.
  EXPECT_EQ(TakeOverJetDatabase(m_path).outcome, TakeOverOutcome::kNotJet);  // no file
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(m_path));
  const Bytes sqlite = ReadFile(Utf8Path(m_path));
  EXPECT_EQ(TakeOverJetDatabase(m_path).outcome, TakeOverOutcome::kNotJet);
  EXPECT_EQ(ReadFile(Utf8Path(m_path)), sqlite);
  EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"});
}

TEST_F(RuleTakeOver, DamagedJetFileIsLeftAsItWas) {
  ASSERT_TRUE(fs::is_directory(FixturesDir())) << "Jet 4 fixtures missing: " << FixturesDir();
  // The file keeps its first 5 * 4096 + 100 bytes and loses the rest. The file is written directly
  // instead of through PlaceFixture, because no fixture on disk is damaged.
  Bytes damaged = ReadFile(FixturesDir() / "fixedTextTestV2003.mdb");
  damaged.resize(5 * 4096 + 100);
  {
    // The stream sits in its own scope, so the file is flushed and closed before the take-over
    // reads it.
    std::ofstream out(Utf8Path(m_path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  }
  TakeOverOptions options;
  options.source = UsersAsRules();
  // A file that cannot be read completely must fail with a message, leave the damaged bytes as
  // they were and make no kept copy.
  const TakeOverResult result = TakeOverJetDatabase(m_path, options);
  EXPECT_EQ(result.outcome, TakeOverOutcome::kFailed);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(ReadFile(Utf8Path(m_path)), damaged);
  EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"});
}

}  // namespace
}  // namespace vantrel
