// Faults around the rule database as the commands meet them: a file deleted while the
// program runs, another process holding the file locked, values too long to store. Each
// ends in the operation's message with every stored rule still there.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/statement_failure.h"
#include "fakes/fake_desktop.h"
#include "fakes/list_rigs.h"
#include "platform/utf8_path.h"
#include "popup/popup_list_commands.h"
#include "process/process_lists.h"
#include "storage/rule_database.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;
using fakes::FakePopupEditorView;

std::string Repeat(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

// Both lists' commands on their rig, over a database file named as the program names its
// own, in the rig's temporary folder.
class StorageFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = PathToUtf8(rig.folder.folder / "Orvane数据库.mdb");
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(m_path));
    ASSERT_TRUE(Db().ConnectDatabase(m_path));
    rig.forceClose.on = false;
  }

  RuleDatabase& Db() { return rig.database; }

  // A window the editor captures, and a "yes" to the question before the save.
  void AddPopupRuleFor(const std::string& title) {
    const WindowHandle ad = desktop.windows.Add({0, 1, 1, title, "AdWnd", {0, 0, 300, 200}});
    desktop.dialogs.answers = {true};
    desktop.editors.popupScript = [this, ad](PopupEditorEvents& editor, FakePopupEditorView&) {
      editor.OnIconPress(true);
      desktop.pointer.windowAtCursor = ad;
      editor.OnTick();
      editor.OnIconRelease();
    };
    desktop.dialogs.events.clear();
    rig.popup.commands.OpenEditor(EditorMode::kAdd);
  }

  // What the file holds, read through a connection of its own.
  std::vector<std::string> StoredPopupTitles() {
    RuleDatabase reader;
    EXPECT_TRUE(reader.ConnectDatabase(m_path));
    std::vector<std::string> titles;
    for (const Record& row : reader.Select(kSelectPopupRules).value_or(std::vector<Record>{})) {
      titles.push_back(row.Get("窗口标题"));
    }
    return titles;
  }
  // Opens its own connection so the titles reflect what is in the file, not what the rig's
  // connection has cached. A failed connect adds a non-fatal failure. A failed Select becomes an
  // empty list through value_or, so a file that cannot be read shows up as no stored rules.
  std::vector<std::string> StoredProcessNames() {
    RuleDatabase reader;
    EXPECT_TRUE(reader.ConnectDatabase(m_path));
    std::vector<std::string> names;
    for (const Record& row : reader.Select(kSelectProcessRules).value_or(std::vector<Record>{})) {
      names.push_back(row.Get("进程名称"));
    }
    return names;
  }

  // The question, the failure with its cause, and the question again from the editor that
  // reopened with the captured values (answered No by the empty script of answers).
  static std::vector<std::string> AddFailed(StatementFault cause) {
    // The expected dialog events for one failed add, in order: the capture question, a beep, the
    // warning built by FailureText with the fault's cause, and the question again from the editor
    // that reopened.
    const std::string question = "ask:已获取到广告窗口数据，是否添加并拦截此广告？";
    return {question, "beep", "warning:" + FailureText("添加数据失败", cause), question};
  }

  fakes::RuleListsRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  std::string m_path;
};

// Starts with one stored rule so the test can check that a failed add removes nothing and adds
// nothing.
TEST_F(StorageFaultTest, ATitleOverTheLimitFailsWithItsMessageAndStoresNothing) {
  AddPopupRuleFor("kept");
  ASSERT_EQ(StoredPopupTitles(), std::vector<std::string>{"kept"});

  // 256 is one character over the limit and 10000 is far over. Each must report kTooLong, leave
  // only "kept" in the file and leave one row in the list.
  for (const int length : {256, 10000}) {
    SCOPED_TRACE(length);
    AddPopupRuleFor(Repeat("广", length));
    EXPECT_EQ(desktop.dialogs.events, AddFailed(StatementFault::kTooLong));
    EXPECT_EQ(StoredPopupTitles(), std::vector<std::string>{"kept"});
    EXPECT_EQ(rig.popupList.RowCount(), 1u);
  }
  // 255 characters exactly is accepted, so the limit is 255 inclusive, counted in characters
  // rather than bytes: the title is 765 bytes of UTF-8.
  AddPopupRuleFor(Repeat("广", 255));
  EXPECT_EQ(StoredPopupTitles().size(), 2u) << "the limit itself still fits";
}

// The file is removed while the rig's connection is still open. Both the add path and the delete
// path must then report kFileMissing, and neither may bring the file back.
TEST_F(StorageFaultTest, ADeletedDatabaseFailsTheNextSavesAndIsNotRecreated) {
  AddPopupRuleFor("before");
  // The process rule goes straight into the database and is then loaded into the list, so the
  // process list has a row 0 that can be selected and deleted.
  ASSERT_TRUE(ExecuteText(Db(), AddProcessRuleStatement({"窗口", "main.exe", "a：b.exe", ""})));
  rig.reloads.LoadProcessRules();
  // Utf8Path is needed because the file name has non-ASCII characters. If the remove fails, the
  // rest of the test would not be testing a missing file, so it is an ASSERT.
  ASSERT_TRUE(fs::remove(Utf8Path(m_path)));

  // A save now would go to a file no later start can open: it must fail visibly.
  AddPopupRuleFor("after");
  EXPECT_EQ(desktop.dialogs.events, AddFailed(StatementFault::kFileMissing));
  desktop.dialogs.events.clear();
  // Selects the one loaded process rule so that DeleteProcessRule has a record to delete. The
  // delete shows no confirmation question here, only the beep and the warning.
  rig.processList.Select(0);
  rig.process.commands.DeleteProcessRule();
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"beep", "warning:" + FailureText("删除数据失败", StatementFault::kFileMissing)}));
  EXPECT_FALSE(fs::exists(Utf8Path(m_path)));
  EXPECT_EQ(rig.popupList.RowCount(), 1u) << "the rules in memory keep working";
  EXPECT_EQ(rig.processList.RowCount(), 1u);
}

// Sets up one stored popup rule and one process rule, then locks the file from a second SQLite
// connection before any save is tried.
TEST_F(StorageFaultTest, AnotherProcessHoldingTheFileLockedFailsTheSaveWithItsMessage) {
  AddPopupRuleFor("kept");
  ASSERT_TRUE(ExecuteText(Db(), AddProcessRuleStatement({"窗口", "main.exe", "a：b.exe", ""})));
  rig.reloads.LoadProcessRules();

  sqlite3* other = nullptr;
  // A raw sqlite3 connection stands in for another program. "begin exclusive" takes a write lock
  // that lasts until the commit, so every write from the rig fails with kLocked until then.
  ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  // Times the add across any busy wait the database does before giving up. The duration is only
  // printed and is not checked, so a slow machine cannot make the test fail.
  const auto started = std::chrono::steady_clock::now();
  AddPopupRuleFor("while locked");
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(desktop.dialogs.events, AddFailed(StatementFault::kLocked));
  desktop.dialogs.events.clear();
  rig.processList.Select(0);
  rig.process.commands.DeleteProcessRule();
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"beep", "warning:" + FailureText("删除数据失败", StatementFault::kLocked)}));
  std::printf("a save against the held lock gave up after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
  // The lock is released before reading back through a fresh connection, because the reader could
  // not read the file while the exclusive transaction holds it.
  ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  EXPECT_EQ(StoredPopupTitles(), std::vector<std::string>{"kept"});
  EXPECT_EQ(StoredProcessNames(), std::vector<std::string>{"main.exe"});
  EXPECT_EQ(rig.popupList.RowCount(), 1u);
  // Once the lock is gone, a save through the same connection succeeds. This shows that the failed
  // attempts left the connection usable.
  AddPopupRuleFor("after the lock");
  EXPECT_EQ(StoredPopupTitles(), (std::vector<std::string>{"kept", "after the lock"}));
}

// "清空规则" and "清空列表" delete in one transaction: under another program's lock, or
// when one row's delete fails halfway, every rule stays, in the file and in the list, and
// the user hears the delete's failure with its cause.
TEST_F(StorageFaultTest, ClearingAListThatCannotBeClearedWholeLeavesEveryRuleAndSaysSo) {
  // Three rules in each table, inserted directly and then loaded, so both lists start with three
  // rows.
  for (const char* title : {"A", "B", "C"})
    ASSERT_TRUE(ExecuteText(Db(), AddPopupRuleStatement({title, "W", "0 x 0", "关闭", ""})));
  for (const char* name : {"a.exe", "b.exe", "c.exe"})
    ASSERT_TRUE(ExecuteText(Db(), AddProcessRuleStatement({"窗口", name, "x：y.exe", ""})));
  rig.reloads.LoadPopupRules();
  rig.reloads.LoadProcessRules();
  const std::vector<std::string> popups{"A", "B", "C"}, processes{"a.exe", "b.exe", "c.exe"};
  const std::vector<std::string> asked{"beep", "ask:是否删除全部数据，请确认当前操作"};
  // A failed clear adds a beep and a warning after the confirmation beep and question that a
  // successful clear also shows.
  const auto failed = [&](StatementFault cause) {
    std::vector<std::string> events = asked;
    events.push_back("beep");
    events.push_back("warning:" + FailureText("删除数据失败", cause));
    return events;
  };
  // Runs both clear commands, each with exactly one Yes queued for its confirmation. The popup
  // events are copied before the events are cleared, so each list's events can be checked on their
  // own.
  const auto clearBoth = [&] {
    desktop.dialogs.events.clear();
    desktop.dialogs.answers = {true};
    rig.popup.commands.ClearRules();
    const std::vector<std::string> popupEvents = desktop.dialogs.events;
    desktop.dialogs.events.clear();
    desktop.dialogs.answers = {true};
    rig.process.commands.ClearProcessRules();
    return std::make_pair(popupEvents, desktop.dialogs.events);
  };

  {
    SCOPED_TRACE("another connection holds the file in an exclusive transaction");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto [popupEvents, processEvents] = clearBoth();
    EXPECT_EQ(popupEvents, failed(StatementFault::kLocked));
    EXPECT_EQ(processEvents, failed(StatementFault::kLocked));
    ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(StoredPopupTitles(), popups);
    EXPECT_EQ(StoredProcessNames(), processes);
    EXPECT_EQ(rig.popupList.RowCount(), 3u);
    EXPECT_EQ(rig.processList.RowCount(), 3u);
  }
  {
    SCOPED_TRACE("the second row's delete fails after the first one's went through");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
    // The triggers abort only the delete of row B and row b.exe. Rows A and a.exe are deleted
    // first inside the same transaction, so keeping all three rows shows that the whole
    // transaction was rolled back. A trigger abort is not one of the named causes, so it reports
    // kOther.
    ASSERT_EQ(sqlite3_exec(other,
                           "create trigger keep_b before delete on 弹窗拦截 when old.窗口标题 = 'B' "
                           "begin select raise(abort, 'kept'); end;"
                           "create trigger keep_b2 before delete on 进程列表 when old.进程名称 = 'b.exe' "
                           "begin select raise(abort, 'kept'); end;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The triggers are stored in the file, so closing this connection leaves them in force while
    // holding no lock.
    sqlite3_close(other);
    const auto [popupEvents, processEvents] = clearBoth();
    EXPECT_EQ(popupEvents, failed(StatementFault::kOther));
    EXPECT_EQ(processEvents, failed(StatementFault::kOther));
    EXPECT_EQ(StoredPopupTitles(), popups) << "not A and C gone with B left";
    EXPECT_EQ(StoredProcessNames(), processes);
  }
  {
    SCOPED_TRACE("once nothing stands in the way, both lists are cleared");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
    // Dropping both triggers removes the only obstacle. After that a clear shows just the
    // confirmation and empties both the file and the lists.
    ASSERT_EQ(sqlite3_exec(other, "drop trigger keep_b; drop trigger keep_b2;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const auto [popupEvents, processEvents] = clearBoth();
    EXPECT_EQ(popupEvents, asked);
    EXPECT_EQ(processEvents, asked);
    EXPECT_TRUE(StoredPopupTitles().empty());
    EXPECT_TRUE(StoredProcessNames().empty());
    EXPECT_EQ(rig.popupList.RowCount(), 0u);
    EXPECT_EQ(rig.processList.RowCount(), 0u);
  }
}

// Checks LastFault after each ExecuteText. Each result sets it, whether it succeeded or failed, so
// a success that follows a failure resets it to kNone.
TEST_F(StorageFaultTest, EachFaultIsToldApartFromTheStatementsResult) {
  RuleDatabase& db = Db();
  EXPECT_TRUE(ExecuteText(db, AddProcessRuleStatement({"窗口", "main.exe", "a：b.exe", ""})));
  EXPECT_EQ(db.LastFault(), StatementFault::kNone);
  EXPECT_FALSE(ExecuteText(db, AddProcessRuleStatement({"窗口", Repeat("长", 256), "a：b.exe", ""})));
  EXPECT_EQ(db.LastFault(), StatementFault::kTooLong);
  // An empty record number names no record, so the change fails. That is reported as kOther and
  // not as any of the more specific causes.
  EXPECT_FALSE(ExecuteText(db, ChangeProcessRuleStatement({"窗口", "main.exe", "a：b.exe", ""}, "")));
  EXPECT_EQ(db.LastFault(), StatementFault::kOther) << "no record named";
  EXPECT_TRUE(ExecuteText(db, AddPopupRuleStatement({"t", "c", "0 x 0", "关闭", ""})));
  EXPECT_EQ(db.LastFault(), StatementFault::kNone) << "a success clears the last fault";

  // A RuleDatabase that never connected fails before it touches any file and reports
  // kNotConnected.
  RuleDatabase never;
  EXPECT_FALSE(ExecuteText(never, AddPopupRuleStatement({"t", "c", "0 x 0", "关闭", ""})));
  EXPECT_EQ(never.LastFault(), StatementFault::kNotConnected);
}

struct FailureTextCase {
  StatementFault fault;
  const char* text;
};

// kNone and kOther give only the fixed text. Every other fault adds a second line that starts with
// "原因：" and gives its cause. On a mismatch, the fault's numeric value is streamed so the failing
// case can be found.
TEST(FailureText, KeepsTheFixedTextFirstAndAddsTheCauseOnASecondLine) {
  const FailureTextCase cases[] = {
      {StatementFault::kNone, "添加数据失败"},
      {StatementFault::kOther, "添加数据失败"},
      {StatementFault::kTooLong, "添加数据失败\n原因：有一项内容超过 255 个字符"},
      {StatementFault::kLocked, "添加数据失败\n原因：数据库文件被其他程序锁定，请关闭该程序后再试"},
      {StatementFault::kFileMissing, "添加数据失败\n原因：数据库文件不存在（已被删除或移走），请重新启动本软件"},
      {StatementFault::kNotConnected, "添加数据失败\n原因：数据库未能打开，请重新启动本软件"},
  };
  for (const FailureTextCase& c : cases)
    EXPECT_EQ(FailureText("添加数据失败", c.fault), c.text) << static_cast<int>(c.fault);
}

}  // namespace
}  // namespace vantrel
