/*
 * Tests RuleDatabase against real SQLite files, each test in a fresh folder that is deleted
 * afterwards. The file tests cover creating the file and connecting to it. A connect must never
 * create a file, and it must refuse non-database files and wrong schemas without writing to them.
 * Statements are run through ExecuteText and Select, and the results are read back into TableModel
 * lists by the Fill functions, with FakeVersionInfo providing file descriptions. Together these
 * check the list layouts, the stored values, how record numbers are assigned, quoting of hostile
 * text, the one-statement rule, the 255-character limit and waiting on another connection's lock.
 * Raw sqlite3 connections build schemas and hold locks without going through RuleDatabase.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_version_info.h"
#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "storage/rule_database.h"
#include "app/list_columns.h"
#include "app/list_columns.h"
#include "fakes/rule_fixtures.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;

// Concatenates unit count times. Repeat("汉", 256) gives 256 characters but 768 bytes, so the tests
// can tell a character limit from a byte limit.
std::string Repeat(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// Reads the whole file in binary mode, so comparing bytes before and after a connect catches any
// change, including changes to line endings.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates before writing, so an empty string leaves a 0-byte file.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists file names only, in directory order. That order is not specified, so the tests compare
// whole lists only when there is one entry or none.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(PathToUtf8(entry.path().filename()));
  }
  return names;
}

// The five popup values in stored order: title, class, size, action and source path. Index 4 is
// the path that FakeVersionInfo is asked about.
PopupValues SamplePopup(const std::string& title) {
  return {title, "AdWndClass", "800 x 600", "关闭", "C:\\Program Files\\Ads\\ad.exe"};
}

// The four process values in stored order: title, process name, rule text and file path.
ProcessValues SampleProcess(const std::string& title) {
  return {title, "player.exe", "更新程序：update.exe*托盘：tray.exe", "C:\\Player\\player.exe"};
}

// Each test gets its own folder, removed afterwards.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel_storage_");
    fs::create_directories(m_folder);
  }
  // Uses the error_code overload so that a failed cleanup does not throw from TearDown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  // Builds the path as UTF-8 text with a forward slash, the form that RuleDatabase and
  // sqlite3_open take.
  std::string PathIn(const std::string& name) const { return PathToUtf8(m_folder) + "/" + name; }

  // A created and connected rule database.
  std::string CreateAndConnect(RuleDatabase& db) {
    const std::string path = PathIn("Orvane数据库.mdb");
    EXPECT_TRUE(RuleDatabase::CreateDatabaseFile(path));
    EXPECT_TRUE(db.ConnectDatabase(path));
    return path;
  }

  // Fills a fresh popup table and returns one column's cells in row order. FakeVersionInfo has no
  // descriptions here, so column 5 always reads as empty.
  std::vector<std::string> PopupColumn(RuleDatabase& db, std::size_t column) {
    FakeVersionInfo versions;
    TableModel table = MakePopupRuleTable();
    FillPopupRuleTable(db, versions, table);
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < table.RowCount(); ++row) cells.push_back(table.Cell(row, column));
    return cells;
  }

  std::vector<std::string> ProcessColumn(RuleDatabase& db, std::size_t column) {
    TableModel table = MakeProcessRuleTable();
    FillProcessRuleTable(db, table);
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < table.RowCount(); ++row) cells.push_back(table.Cell(row, column));
    return cells;
  }

  fs::path m_folder;
};

// ---- list layouts ----

TEST(RuleListLayoutTest, ColumnsTitlesAndWidths) {
  struct Case {
    const char* name;
    TableModel table;
    std::vector<TableColumn> expected;
  };
  // Expected titles and widths for each list. The record-number column "编号序列" has width 0, and the
  // popup and process row checks later in this file depend on these positions.
  const Case cases[] = {
      {"弹窗拦截列表", MakePopupRuleTable(),
       {{"序列", 50}, {"窗口标题", 165}, {"窗口类名", 165}, {"窗口大小", 165},
        {"拦截方式", 165}, {"文件描述", 165}, {"弹窗来源", 165}, {"编号序列", 0},
        {"匹配方式", 120}, {"命中次数", 80}, {"最近命中", 150}, {"启用", 60}}},
      {"进程列表", MakeProcessRuleTable(),
       {{"序列", 50}, {"主程序名", 200}, {"进程名称", 200}, {"规则文本", 200},
        {"文件路径", 380}, {"编号序列", 0}, {"命中次数", 80}, {"最近命中", 150}, {"启用", 60}}},
      {"程序终结列表", MakeResidualTable(),
       {{"序列", 50}, {"驻留程序", 200}, {"子进程名", 200}, {"主程序名", 200},
        {"文件路径", 380}, {"限定路径", 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.table.Columns().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(c.table.Columns()[i].title, c.expected[i].title) << i;
      EXPECT_EQ(c.table.Columns()[i].width, c.expected[i].width) << i;
    }
    // Each table is created with no rows.
    EXPECT_EQ(c.table.RowCount(), 0u);
  }
  // The record-column constants must point at the "编号序列" column: index 7 in the popup list and
  // index 5 in the process list.
  EXPECT_EQ(MakePopupRuleTable().Columns()[kPopupRecordColumn].title, "编号序列");
  EXPECT_EQ(MakeProcessRuleTable().Columns()[kProcessRecordColumn].title, "编号序列");
}

// ---- file creation and connection ----

TEST_F(StorageTest, FreshFileConnectsWithBothListsEmpty) {
  RuleDatabase db;
  CreateAndConnect(db);
  EXPECT_TRUE(db.IsOpen());
  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  TableModel processes = MakeProcessRuleTable();
  FillPopupRuleTable(db, versions, popups);
  FillProcessRuleTable(db, processes);
  EXPECT_EQ(popups.RowCount(), 0u);
  EXPECT_EQ(processes.RowCount(), 0u);
  // Both tables are really there: a select on each succeeds with no rows.
  EXPECT_EQ(db.Select(kSelectPopupRules).value_or(std::vector<Record>{Record{}}).size(), 0u);
  EXPECT_EQ(db.Select(kSelectProcessRules).value_or(std::vector<Record>{Record{}}).size(), 0u);
}

TEST_F(StorageTest, CreateLeavesOnlyTheDatabaseInItsFolder) {
  const std::string path = PathIn("Orvane数据库.mdb");
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(path));
  // No temporary or journal file is left behind after the create.
  EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"});
  // The first 16 bytes must be the SQLite header, including its final NUL byte, which is why the
  // string is built with an explicit length.
  EXPECT_EQ(ReadBytes(Utf8Path(path)).substr(0, 16), std::string("SQLite format 3\0", 16));
}

TEST_F(StorageTest, CreateWorksUnderAChinesePath) {
  const fs::path folder = m_folder / Utf8Path("软件配置") / Utf8Path("Vantrel");
  fs::create_directories(folder);
  const std::string path = PathToUtf8(folder / Utf8Path("Orvane数据库.mdb"));
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(path));
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(path));
  EXPECT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("广告"))));
  EXPECT_EQ(PopupColumn(db, 1), std::vector<std::string>{"广告"});
}

// A create into a folder that does not exist must fail without creating the folder and without
// leaving anything in its parent.
TEST_F(StorageTest, CreateIntoAMissingFolderFailsAndLeavesNothing) {
  const fs::path missing = m_folder / "missing";
  EXPECT_FALSE(RuleDatabase::CreateDatabaseFile(PathToUtf8(missing / "Orvane数据库.mdb")));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(FolderEntries(m_folder).empty());
}

TEST_F(StorageTest, CreateFailsOnAnEmptyPath) {
  EXPECT_FALSE(RuleDatabase::CreateDatabaseFile(""));
}

TEST_F(StorageTest, CreateOntoAFolderFailsAndRemovesItsTemporary) {
  // The target name is taken by a folder, so the final rename cannot succeed.
  const fs::path target = m_folder / "Orvane数据库.mdb";
  fs::create_directories(target / "inside");
  EXPECT_FALSE(RuleDatabase::CreateDatabaseFile(PathToUtf8(target)));
  // The failed rename leaves the folder and its contents as they were, and no temporary file
  // remains next to it.
  EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"});
  EXPECT_TRUE(fs::is_directory(target / "inside"));
}

// Connecting to a file that does not exist fails and does not create it.
TEST_F(StorageTest, ConnectNeverCreatesAMissingFile) {
  const std::string path = PathIn("Orvane数据库.mdb");
  RuleDatabase db;
  EXPECT_FALSE(db.ConnectDatabase(path));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(fs::exists(Utf8Path(path)));
  EXPECT_TRUE(FolderEntries(m_folder).empty());
}

TEST_F(StorageTest, ConnectRefusesEmptyPathAndFolder) {
  RuleDatabase db;
  EXPECT_FALSE(db.ConnectDatabase(""));
  EXPECT_FALSE(db.ConnectDatabase(PathToUtf8(m_folder)));
  EXPECT_FALSE(db.IsOpen());
}

TEST_F(StorageTest, FileThatIsNotADatabaseFailsAndStaysUnchanged) {
  std::string noise(8192, '\0');
  // A fixed seed makes the random bytes the same on every run, so any failure can be reproduced.
  std::mt19937 random(12345);
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"text", "this is a settings file, not a database\r\n[kqx]\r\n"},
      {"noise", noise},
      {"sqlite header then noise", std::string("SQLite format 3\0", 16) + noise},
      {"jet 4 file of an earlier version",
       ReadBytes(fs::path(VANTREL_FIXTURES_DIR) / "jet4" / "empty2003.mdb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards against a fixture file that could not be read, which would come back as an empty
    // string and make this case pass without testing anything.
    ASSERT_FALSE(c.bytes.empty());
    const fs::path file = m_folder / Utf8Path("Orvane数据库.mdb");
    WriteBytes(file, c.bytes);
    // The modification time and the bytes are both captured, so the test can show that the failed
    // connect did not write to the file.
    const auto before = fs::last_write_time(file);
    RuleDatabase db;
    EXPECT_FALSE(db.ConnectDatabase(PathToUtf8(file)));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("x"))));
    EXPECT_EQ(ReadBytes(file), c.bytes);
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"Orvane数据库.mdb"});
    // Removes the file before the next case so the folder check there sees only that case's file.
    fs::remove(file);
  }
}

TEST_F(StorageTest, ADatabaseWithoutBothRuleTablesAndTheirColumnsFailsAndStaysUnchanged) {
  // Each would connect to SQLite and then fail every save for ever.
  const std::string full =
      "create table 弹窗拦截(编号序列 integer primary key autoincrement, 窗口标题 text, 窗口类名 text, "
      "窗口大小 text, 拦截方式 text, 弹窗来源 text);"
      "create table 进程列表(编号序列 integer primary key autoincrement, 主程序名 text, 进程名称 text, "
      "规则文本 text, 文件路径 text);";
  struct Case {
    const char* name;
    std::string schema;  // "" leaves the file at 0 bytes
  };
  // The first ", 文件路径 text" is in the process table, because the popup table has no column of that
  // name. Removing it drops one column from 进程列表.
  std::string withoutPath = full;
  withoutPath.replace(withoutPath.find(", 文件路径 text"), std::string(", 文件路径 text").size(), "");
  std::string renamedTable = full;
  // Renames only the popup table, so the file has two tables but one of them has the wrong name.
  renamedTable.replace(renamedTable.find("table 弹窗拦截"), std::string("table 弹窗拦截").size(), "table 弹窗拦截2");
  const Case cases[] = {
      {"0 bytes", ""},
      {"another program's table", "create table unrelated(x text); insert into unrelated values ('y');"},
      {"only the pop-up table", full.substr(0, full.find("create table 进程列表"))},
      {"a column missing", withoutPath},
      {"a table of another name", renamedTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathIn("other.db");
    // Creates the file even for the 0-byte case, and sqlite3_open then fills in the other schemas.
    WriteBytes(Utf8Path(path), "");
    if (!c.schema.empty()) {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(raw, c.schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(raw);
    }
    const std::string bytes = ReadBytes(Utf8Path(path));
    const auto before = fs::last_write_time(Utf8Path(path));
    RuleDatabase db;
    EXPECT_FALSE(db.ConnectDatabase(path));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("x"))));
    EXPECT_EQ(ReadBytes(Utf8Path(path)), bytes);
    EXPECT_EQ(fs::last_write_time(Utf8Path(path)), before);
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"other.db"});
    fs::remove(Utf8Path(path));
  }

  // The full schema, typed by hand, is ours whatever its column types.
  const std::string path = PathIn("ours.db");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, full.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  RuleDatabase db;
  EXPECT_TRUE(db.ConnectDatabase(path));
}

// A fill after a failed connect clears the stale row and resets the selection to -1 instead of
// leaving the old contents.
TEST_F(StorageTest, AFillWithoutAConnectionLeavesNoStaleRows) {
  RuleDatabase db;
  EXPECT_FALSE(db.ConnectDatabase(PathIn("missing.mdb")));
  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  popups.AppendRow({"1", "stale"});
  popups.Select(0);
  TableModel processes = MakeProcessRuleTable();
  processes.AppendRow({"1", "stale"});
  FillPopupRuleTable(db, versions, popups);
  FillProcessRuleTable(db, processes);
  EXPECT_EQ(popups.RowCount(), 0u);
  EXPECT_EQ(popups.Selection(), -1);
  EXPECT_EQ(processes.RowCount(), 0u);
  EXPECT_FALSE(db.Select(kSelectPopupRules).has_value());
}

TEST_F(StorageTest, ClosedDatabaseFailsEverything) {
  RuleDatabase db;
  EXPECT_FALSE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("x"))));
  EXPECT_FALSE(db.Select(kSelectPopupRules).has_value());
  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  popups.AppendRow({"1", "stale"});
  FillPopupRuleTable(db, versions, popups);
  EXPECT_EQ(popups.RowCount(), 0u);
}

// Connecting again switches to the second file, which is empty, so reads no longer see the first
// file's rule.
TEST_F(StorageTest, ConnectingAgainClosesTheFirstConnection) {
  const std::string first = PathIn("first.mdb");
  const std::string second = PathIn("second.mdb");
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(first));
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(second));
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(first));
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("in first"))));
  ASSERT_TRUE(db.ConnectDatabase(second));
  EXPECT_TRUE(PopupColumn(db, 1).empty());

  // A failed connect leaves no connection at all, not the previous one.
  WriteBytes(m_folder / "junk.mdb", "not a database at all, just text");
  // The failed connect also drops the connection to second.mdb, so the next add fails.
  EXPECT_FALSE(db.ConnectDatabase(PathIn("junk.mdb")));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("lost"))));

  ASSERT_TRUE(db.ConnectDatabase(first));
  EXPECT_EQ(PopupColumn(db, 1), std::vector<std::string>{"in first"});
}

// ---- statements on a real file ----

TEST_F(StorageTest, RulesSurviveReopening) {
  // The inner scope destroys the first RuleDatabase before the file is reopened, so the rows must
  // come from the file.
  std::string path;
  {
    RuleDatabase db;
    path = CreateAndConnect(db);
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("广告一"))));
    ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("播放器"))));
  }
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(path));
  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  FillPopupRuleTable(db, versions, popups);
  ASSERT_EQ(popups.RowCount(), 1u);
  // The sequence "1", the stored values, an empty description and the record number "1", followed
  // by the values a fill shows for a rule added without match, hit or enable data.
  EXPECT_EQ(popups.Row(0), (std::vector<std::string>{"1", "广告一", "AdWndClass", "800 x 600", "关闭",
                                                     "", "C:\\Program Files\\Ads\\ad.exe", "1", "精确", "0", "", "是"}));
  TableModel processes = MakeProcessRuleTable();
  FillProcessRuleTable(db, processes);
  ASSERT_EQ(processes.RowCount(), 1u);
  EXPECT_EQ(processes.Row(0),
            (std::vector<std::string>{"1", "播放器", "player.exe", "更新程序：update.exe*托盘：tray.exe",
                                      "C:\\Player\\player.exe", "1", "0", "", "是"}));
}

TEST_F(StorageTest, FileDescriptionComesFromTheSourceFile) {
  RuleDatabase db;
  CreateAndConnect(db);
  PopupValues described = SamplePopup("a");
  described[4] = "C:\\Apps\\described.exe";
  PopupValues bare = SamplePopup("b");
  bare[4] = "C:\\Apps\\no-version-resource.exe";
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(described)));
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(bare)));

  // Only the first path has a description. Asked() shows that each row's path is looked up once,
  // in row order, including the path with no description.
  FakeVersionInfo versions;
  versions.SetFileDescription("C:\\Apps\\described.exe", "广告推送服务");
  TableModel table = MakePopupRuleTable();
  FillPopupRuleTable(db, versions, table);
  ASSERT_EQ(table.RowCount(), 2u);
  EXPECT_EQ(table.Cell(0, 5), "广告推送服务");
  EXPECT_EQ(table.Cell(0, 6), "C:\\Apps\\described.exe");
  EXPECT_EQ(table.Cell(1, 5), "");
  EXPECT_EQ(table.Cell(1, 6), "C:\\Apps\\no-version-resource.exe");
  EXPECT_EQ(versions.Asked(),
            (std::vector<std::string>{"C:\\Apps\\described.exe", "C:\\Apps\\no-version-resource.exe"}));
}

TEST_F(StorageTest, DeletingTheFirstRuleKeepsTheSecondsRecordNumber) {
  RuleDatabase db;
  CreateAndConnect(db);
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("first"))));
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("second"))));
  ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("first"))));
  ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("second"))));

  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  FillPopupRuleTable(db, versions, popups);
  ASSERT_EQ(popups.RowCount(), 2u);
  const std::string firstRecord = popups.Cell(0, kPopupRecordColumn);
  const std::string secondRecord = popups.Cell(1, kPopupRecordColumn);
  EXPECT_NE(firstRecord, secondRecord);

  ASSERT_TRUE(ExecuteText(db, DeletePopupRuleStatement(firstRecord)));
  FillPopupRuleTable(db, versions, popups);
  ASSERT_EQ(popups.RowCount(), 1u);
  // The sequence column numbers the rows from 1 after the delete, while the record column keeps
  // the second rule's original number.
  EXPECT_EQ(popups.Cell(0, 0), "1");
  EXPECT_EQ(popups.Cell(0, 1), "second");
  EXPECT_EQ(popups.Cell(0, kPopupRecordColumn), secondRecord);

  TableModel processes = MakeProcessRuleTable();
  FillProcessRuleTable(db, processes);
  ASSERT_EQ(processes.RowCount(), 2u);
  const std::string secondProcess = processes.Cell(1, kProcessRecordColumn);
  ASSERT_TRUE(ExecuteText(db, DeleteProcessRuleStatement(processes.Cell(0, kProcessRecordColumn))));
  FillProcessRuleTable(db, processes);
  ASSERT_EQ(processes.RowCount(), 1u);
  EXPECT_EQ(processes.Cell(0, 0), "1");
  EXPECT_EQ(processes.Cell(0, 1), "second");
  EXPECT_EQ(processes.Cell(0, kProcessRecordColumn), secondProcess);
}

// Deleting the highest number, then adding after a reopen, must give 3 and not 2. This checks that
// a used record number is never handed out again, even across connections.
TEST_F(StorageTest, RecordNumbersAreNeverReused) {
  std::string path;
  {
    RuleDatabase db;
    path = CreateAndConnect(db);
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("a"))));
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("b"))));
    ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("a"))));
    ASSERT_EQ(PopupColumn(db, kPopupRecordColumn), (std::vector<std::string>{"1", "2"}));
    // Deleting the highest number is where a plain rowid would hand it out again.
    ASSERT_TRUE(ExecuteText(db, DeletePopupRuleStatement("2")));
    ASSERT_TRUE(ExecuteText(db, DeleteProcessRuleStatement("1")));
  }
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(path));
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("c"))));
  ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("b"))));
  EXPECT_EQ(PopupColumn(db, kPopupRecordColumn), (std::vector<std::string>{"1", "3"}));
  // The list sequence stays 1 and 2 even though the record numbers are 1 and 3.
  EXPECT_EQ(PopupColumn(db, 0), (std::vector<std::string>{"1", "2"}));
  // The only process rule, record 1, was deleted, yet the new rule gets 2.
  EXPECT_EQ(ProcessColumn(db, kProcessRecordColumn), std::vector<std::string>{"2"});
}

TEST_F(StorageTest, ChangeRewritesOnlyTheNamedRecord) {
  RuleDatabase db;
  CreateAndConnect(db);
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("keep"))));
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("old"))));
  ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("keep"))));
  ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("old"))));

  // RuleStore is given the database to work on. Change takes the record number from the rule
  // passed to it, here 2, and rewrites that row only.
  RuleStore store(db);
  ASSERT_TRUE(store.Change(Popup({"new", "Cls", "0 x 0", "隐藏", "D:\\x.exe"}, 2)));
  ASSERT_TRUE(store.Change(Process({"新标题", "new.exe", "甲：a.exe", "D:\\new.exe"}, 2)));

  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  FillPopupRuleTable(db, versions, popups);
  ASSERT_EQ(popups.RowCount(), 2u);
  EXPECT_EQ(popups.Cell(0, 1), "keep");
  EXPECT_EQ(popups.Row(1),
            (std::vector<std::string>{"2", "new", "Cls", "0 x 0", "隐藏", "", "D:\\x.exe", "2", "精确", "0", "", "是"}));
  TableModel processes = MakeProcessRuleTable();
  FillProcessRuleTable(db, processes);
  ASSERT_EQ(processes.RowCount(), 2u);
  EXPECT_EQ(processes.Cell(0, 1), "keep");
  EXPECT_EQ(processes.Row(1),
            (std::vector<std::string>{"2", "新标题", "new.exe", "甲：a.exe", "D:\\new.exe", "2", "0", "", "是"}));
}

TEST_F(StorageTest, EmptyRecordNumberFailsAndChangesNothing) {
  RuleDatabase db;
  CreateAndConnect(db);
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("a"))));
  ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement(SampleProcess("a"))));
  // A rule read from no row (no row selected) has no record number: nothing is changed.
  RuleStore store(db);
  EXPECT_FALSE(store.DeletePopupRule(0));
  EXPECT_FALSE(store.DeleteProcessRule(0));
  EXPECT_FALSE(store.Change(Popup(SamplePopup("changed"))));
  EXPECT_FALSE(store.Change(Process(SampleProcess("changed"))));
  EXPECT_EQ(store.LastFault(), StatementFault::kOther);
  EXPECT_EQ(PopupColumn(db, 1), std::vector<std::string>{"a"});
  EXPECT_EQ(ProcessColumn(db, 1), std::vector<std::string>{"a"});
}

TEST_F(StorageTest, HostileValuesAreStoredIntact) {
  RuleDatabase db;
  CreateAndConnect(db);
  // Quotes, comment markers, statement separators and full-width punctuation. Each value must be
  // stored exactly as given and must not end or extend the statement.
  const std::string values[] = {
      "x'); drop table 弹窗拦截; --",
      "x'); drop table 进程列表; --",
      "'",
      "it's",
      "' or '1'='1",
      "a'',''b",
      "x' where 1=1; delete from 弹窗拦截; --",
      "/* not a comment */ -- nor this",
      "；：*\"`[]",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(AddPopup(db, {value, value + "c", value + "s", value + "a", value + "p"}));
    ASSERT_TRUE(AddProcess(db, {value, value + "n", value + "r", value + "p"}));
  }

  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  FillPopupRuleTable(db, versions, popups);
  TableModel processes = MakeProcessRuleTable();
  FillProcessRuleTable(db, processes);
  ASSERT_EQ(popups.RowCount(), std::size(values));
  ASSERT_EQ(processes.RowCount(), std::size(values));
  for (std::size_t i = 0; i < std::size(values); ++i) {
    // Row i has sequence i+1 and record number i+1, because the rules were added one after another
    // into an empty table.
    EXPECT_EQ(popups.Row(i), (std::vector<std::string>{std::to_string(i + 1), values[i],
                                                       values[i] + "c", values[i] + "s",
                                                       values[i] + "a", "", values[i] + "p",
                                                       std::to_string(i + 1), "精确", "0", "", "是"}));
    EXPECT_EQ(processes.Row(i), (std::vector<std::string>{std::to_string(i + 1), values[i],
                                                          values[i] + "n", values[i] + "r",
                                                          values[i] + "p", std::to_string(i + 1), "0", "", "是"}));
  }

  // Hostile values in a change reach that one record only.
  const std::string hostile = "x' where 1=1; delete from 弹窗拦截; --";
  // Changes record 1 to a title that contains a delete statement. All rows must remain, and row 2
  // must keep its own title.
  ASSERT_TRUE(RuleStore(db).Change(Popup({hostile, "", "", "", ""}, 1)));
  FillPopupRuleTable(db, versions, popups);
  ASSERT_EQ(popups.RowCount(), std::size(values));
  EXPECT_EQ(popups.Cell(0, 1), hostile);
  EXPECT_EQ(popups.Cell(1, 1), values[1]);
}

TEST_F(StorageTest, NothingRunsAfterTheFirstStatement) {
  RuleDatabase db;
  CreateAndConnect(db);
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("a"))));
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("b"))));

  // Text with two statements is refused whole: the first delete must not run either, so both a and
  // b remain.
  EXPECT_FALSE(ExecuteText(db, 
      "delete from 弹窗拦截 where 编号序列=1; delete from 弹窗拦截 where 编号序列=2"));
  // Extra text after the record number makes the statement fail. The process table must still
  // exist afterwards.
  EXPECT_FALSE(ExecuteText(db, DeletePopupRuleStatement("1; drop table 进程列表")));
  EXPECT_EQ(PopupColumn(db, 1), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(db.Select(kSelectProcessRules).has_value());
}

TEST_F(StorageTest, OnlyBlanksAndOneSemicolonMayFollowAStatement) {
  struct Case {
    std::string tail;
    bool runs;
  };
  // Trailing whitespace and at most one semicolon are allowed. A second semicolon, a comment,
  // another statement or a NUL byte followed by more text are refused.
  const Case cases[] = {
      {"", true},
      {";", true},
      {" ;", true},
      {"; \r\n\t", true},
      {"\n", true},
      {";;", false},
      {"; -- note", false},
      {" -- note", false},
      {" /* note */", false},
      {"; select 1", false},
      {std::string(";\0 drop table 弹窗拦截", sizeof(";\0 drop table 弹窗拦截") - 1), false},
  };
  RuleDatabase db;
  CreateAndConnect(db);
  std::size_t expectedRows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("tail: [" + c.tail + "]");
    EXPECT_EQ(ExecuteText(db, AddPopupRuleStatement(SamplePopup("x")) + c.tail), c.runs);
    // Counts the rows that should exist, so each case checks that a refused statement added
    // nothing.
    if (c.runs) ++expectedRows;
    EXPECT_EQ(PopupColumn(db, 1).size(), expectedRows);
  }
  // A comment in front of the statement is refused just as one after it is.
  EXPECT_FALSE(ExecuteText(db, "-- note\n" + AddPopupRuleStatement(SamplePopup("x"))));
  EXPECT_FALSE(ExecuteText(db, "/* note */ " + AddPopupRuleStatement(SamplePopup("x"))));
  EXPECT_EQ(PopupColumn(db, 1).size(), expectedRows);
  // Empty text, text of only spaces and text that is not SQL all fail.
  EXPECT_FALSE(ExecuteText(db, ""));
  EXPECT_FALSE(ExecuteText(db, "   "));
  EXPECT_FALSE(ExecuteText(db, "not sql at all"));
}

TEST_F(StorageTest, TextColumnsHoldAtMost255Characters) {
  RuleDatabase db;
  CreateAndConnect(db);
  const std::string fits = Repeat("汉", 255);       // 765 bytes, 255 characters
  const std::string tooLong = Repeat("汉", 256);
  const std::string tooLongAscii = Repeat("a", 256);

  // Each column on its own, so one missing check cannot hide behind another.
  for (int column = 0; column < 5; ++column) {
    SCOPED_TRACE("popup column " + std::to_string(column));
    // Each of the five columns gets both a 256-character CJK value and a 256-character ASCII
    // value, and a 255-character value after each. That adds 10 popup rows, and the process loop
    // below adds 4.
    for (const std::string* value : {&tooLong, &tooLongAscii}) {
      PopupValues rule = SamplePopup("t");
      rule[column] = *value;
      EXPECT_FALSE(ExecuteText(db, AddPopupRuleStatement(rule)));
      rule[column] = fits;
      EXPECT_TRUE(ExecuteText(db, AddPopupRuleStatement(rule)));
    }
  }
  for (int column = 0; column < 4; ++column) {
    SCOPED_TRACE("process column " + std::to_string(column));
    ProcessValues rule = SampleProcess("t");
    rule[column] = tooLong;
    EXPECT_FALSE(ExecuteText(db, AddProcessRuleStatement(rule)));
    rule[column] = fits;
    EXPECT_TRUE(ExecuteText(db, AddProcessRuleStatement(rule)));
  }
  EXPECT_EQ(PopupColumn(db, 0).size(), 10u);
  EXPECT_EQ(ProcessColumn(db, 0).size(), 4u);
  // The first row's title is the 255-character value, stored without being cut short.
  EXPECT_EQ(PopupColumn(db, 1)[0], fits);

  // A change that is too long fails and leaves the record as it was.
  EXPECT_FALSE(ExecuteText(db, ChangePopupRuleStatement({tooLong, "", "", "", ""}, "1")));
  EXPECT_FALSE(ExecuteText(db, ChangeProcessRuleStatement({"", "", tooLong, ""}, "1")));
  EXPECT_EQ(PopupColumn(db, 1)[0], fits);
  EXPECT_EQ(ProcessColumn(db, 1)[0], fits);
}

TEST_F(StorageTest, NullColumnsReadAsEmpty) {
  RuleDatabase db;
  CreateAndConnect(db);
  // Inserts NULLs directly, which the statement helpers would not produce, to check that a fill
  // reads them as empty cells.
  ASSERT_TRUE(ExecuteText(db, 
      "insert into 弹窗拦截(窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源) values (NULL,NULL,NULL,NULL,NULL)"));
  ASSERT_TRUE(ExecuteText(db, "insert into 进程列表(主程序名) values (NULL)"));
  FakeVersionInfo versions;
  TableModel popups = MakePopupRuleTable();
  FillPopupRuleTable(db, versions, popups);
  ASSERT_EQ(popups.RowCount(), 1u);
  EXPECT_EQ(popups.Row(0), (std::vector<std::string>{"1", "", "", "", "", "", "", "1", "精确", "0", "", "是"}));
  TableModel processes = MakeProcessRuleTable();
  FillProcessRuleTable(db, processes);
  ASSERT_EQ(processes.RowCount(), 1u);
  EXPECT_EQ(processes.Row(0), (std::vector<std::string>{"1", "", "", "", "", "1", "0", "", "是"}));
}

TEST_F(StorageTest, SelectReadsOnlyAndReportsFailure) {
  RuleDatabase db;
  CreateAndConnect(db);
  ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement(SamplePopup("a"))));
  // Select must refuse both a missing table and a statement that writes. The delete is not run, so
  // rule a is still there.
  EXPECT_FALSE(db.Select("select * from 不存在的表").has_value());
  EXPECT_FALSE(db.Select(DeletePopupRuleStatement("1")).has_value());
  EXPECT_EQ(PopupColumn(db, 1), std::vector<std::string>{"a"});

  const auto rows = db.Select("select 编号序列, 窗口标题 from 弹窗拦截");
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].Get("编号序列"), "1");
  EXPECT_EQ((*rows)[0].Get("窗口标题"), "a");
  // Asking a Record for a column it does not have gives an empty string.
  EXPECT_EQ((*rows)[0].Get("窗口类名"), "");  // not selected
}

TEST_F(StorageTest, StatementWaitsForAnotherConnectionsLock) {
  RuleDatabase db;
  const std::string path = CreateAndConnect(db);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Another connection holds the write lock. ExecuteText must wait for it and then succeed instead
  // of failing straight away.
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is let go well inside the busy timeout; without one the insert fails at once.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
  });
  const bool ran = ExecuteText(db, AddPopupRuleStatement(SamplePopup("after the lock")));
  release.join();
  sqlite3_close(other);
  EXPECT_TRUE(ran);
  EXPECT_EQ(PopupColumn(db, 1), std::vector<std::string>{"after the lock"});
}

}  // namespace
}  // namespace vantrel
