// The record of hidden windows across exits, crashes and restarts: whole Apps, one after
// another, over one simulated desktop and one rules database in a folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "fakes/editor_rigs.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fakes/rule_fixtures.h"
#include "fakes/statement_texts.h"
#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "popup/hidden_windows.h"
#include "storage/rule_store.h"
#include "storage/rule_tables.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fakes::FakeWindow;

constexpr const char* kAdPath = "C:\\Ads\\ad.exe";
// In the tray menu: "恢复隐藏窗口" and "退出Vantrel"; in 弹窗拦截列表's menu: "恢复此规则隐藏的窗口".
constexpr int kTrayRestoreItem = 7;
constexpr int kTrayExitItem = 12;
constexpr int kListRestoreItem = 9;

class HiddenRecordTest : public ::testing::Test {
 public:  // the cases' lambdas change the desktop through it
  void SetUp() override {
    m_desktop = std::make_unique<fakes::FakeDesktop>();
    m_folder = fakes::TestFolder("vantrel-hidden-record-");
    fs::remove_all(m_folder);
    fs::create_directories(DatabasePath().parent_path());
    D().files.localAppData = PathToUtf8(m_folder);
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Database()));
    m_adProcess = D().processes.Start("ad.exe", kAdPath);
  }
  void TearDown() override {
    m_app.reset();
    fs::remove_all(m_folder);
  }

  fs::path DatabasePath() const { return m_folder / "软件配置" / "Vantrel" / "Orvane数据库.mdb"; }
  std::string Database() const { return PathToUtf8(DatabasePath()); }

  // A hide rule stored before the program starts; its record number.
  RecordId StoreHideRule(const std::string& title) {
    RuleDatabase db;
    EXPECT_TRUE(db.ConnectDatabase(Database()));
    EXPECT_TRUE(fixtures::ExecuteText(db, fixtures::AddPopupRuleStatement({title, "AdWnd", "0 x 0", "隐藏", ""})));
    return static_cast<RecordId>(std::stoll(db.Select("select max(编号序列) as n from 弹窗拦截")->at(0).Get("n")));
  }

  WindowHandle AddWindow(const std::string& title, std::uint32_t processId = 0) {
    return D().windows.Add(FakeWindow{0, processId ? processId : m_adProcess, 1, title, "AdWnd"});
  }

  // The program started, as from its shortcut; any App before it is gone.
  App& Start() {
    m_app.reset();
    D().instance.names.clear();  // the earlier process ended, and its event with it
    m_app = std::make_unique<App>(D().Ports());
    m_app->RunStartup();
    return *m_app;
  }
  // "退出Vantrel" from the tray: the process ends there.
  void ExitFromTray() {
    D().menus.choices = {kTrayExitItem};
    EXPECT_THROW(m_app->OnTrayEvent(TrayEvent::RightClick), fakes::ProcessEnded);
    EXPECT_EQ(D().menus.shown.back().at(kTrayExitItem).text, "退出Vantrel");
    m_app.reset();
  }
  // The process killed: nothing of it runs any more, its ending neither.
  void Crash() { m_app.reset(); }

  void Pass() {
    D().clock.ticks += 2000;
    m_app->OnTimer(TimerId::弹窗拦截监控);
  }
  // The labels of "恢复隐藏窗口"'s submenu, the tray menu then dismissed or the entry chosen.
  std::vector<std::string> TrayOffers(int choose = -1) {
    D().menus.choices = {kTrayRestoreItem, choose};
    m_app->OnTrayEvent(TrayEvent::RightClick);
    const MenuItem& item = D().menus.shown.back().at(kTrayRestoreItem);
    EXPECT_EQ(item.text, "恢复隐藏窗口");
    std::vector<std::string> labels;
    for (const MenuItem& child : item.children) labels.push_back(child.text);
    return labels;
  }
  // "恢复此规则隐藏的窗口" of the rule in 弹窗拦截列表's row.
  void RestoreFromList(int row) {
    m_app->Model().弹窗拦截列表.Select(row);
    D().menus.choices = {kListRestoreItem};
    m_app->OnListRightClick(ListId::弹窗拦截列表);
    EXPECT_EQ(D().menus.shown.back().at(kListRestoreItem).text, "恢复此规则隐藏的窗口");
  }
  bool Visible(WindowHandle window) { return D().windows.IsVisible(window); }
  // The process given another start under the same id, as the system may give an ended
  // process's id to a new one; its windows go with the old one.
  void RestartProcessUnderSameId(std::uint32_t processId) {
    std::erase_if(D().processes.running, [&](const ProcessEntry& e) { return e.processId == processId; });
    D().processes.StartWithId(processId, "ad.exe", kAdPath);
  }
  // The window under `window`'s handle now another, of `processId`, as Windows may hand a
  // freed handle value to a new window.
  void ReplaceWindow(WindowHandle window, std::uint32_t processId, bool visible) {
    FakeWindow replaced = *D().windows.Get(window);
    D().windows.Remove(window);
    replaced.processId = processId;
    replaced.visible = visible;
    D().windows.windows.push_back(replaced);
  }
  std::vector<Record> StoredRows() {
    RuleDatabase db;
    EXPECT_TRUE(db.ConnectDatabase(Database()));
    return db.Select(std::string("select * from ") + kHiddenTable + " order by 编号序列").value_or(std::vector<Record>{});
  }

  // A new one for each case: windows, processes and menus as a fresh machine has them.
  fakes::FakeDesktop& D() { return *m_desktop; }
  std::unique_ptr<fakes::FakeDesktop> m_desktop;
  fs::path m_folder;
  std::unique_ptr<App> m_app;
  std::uint32_t m_adProcess = 0;
};

TEST_F(HiddenRecordTest, AfterAnExitTheNextStartOffersEveryHiddenWindowStillThere) {
  struct Case {
    const char* name;
    // What happens to the hidden window while the program is not running.
    void (*meanwhile)(HiddenRecordTest&, WindowHandle window);
    bool offered;
  } cases[] = {
      {"still there, still hidden", [](HiddenRecordTest&, WindowHandle) {}, true},
      {"closed", [](HiddenRecordTest& t, WindowHandle w) { t.D().windows.Remove(w); }, false},
      {"its handle now another program's hidden window",
       [](HiddenRecordTest& t, WindowHandle w) { t.ReplaceWindow(w, t.D().processes.Start("b.exe"), false); },
       false},
      // The same id, class and handle: only the process's creation time tells them apart.
      {"its program started again under the same id, the handle given to its new window",
       [](HiddenRecordTest& t, WindowHandle w) {
         t.RestartProcessUnderSameId(t.m_adProcess);
         t.ReplaceWindow(w, t.m_adProcess, false);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StoreHideRule("Ad");
    const WindowHandle ad = AddWindow("Ad");
    Start();
    Pass();
    ASSERT_FALSE(Visible(ad));
    ExitFromTray();
    EXPECT_FALSE(Visible(ad)) << "the exit shows nothing again";
    c.meanwhile(*this, ad);
    Start();
    if (!c.offered) {
      EXPECT_EQ(TrayOffers(), std::vector<std::string>{"（没有隐藏的窗口）"});
      EXPECT_FALSE(Visible(ad));
      continue;
    }
    EXPECT_EQ(TrayOffers(0), (std::vector<std::string>{"Ad — ad.exe", "", "全部恢复"}));
    EXPECT_TRUE(Visible(ad));
    for (int pass = 0; pass < 3; ++pass) Pass();
    EXPECT_TRUE(Visible(ad)) << "its rule leaves it alone";
    EXPECT_EQ(TrayOffers(), std::vector<std::string>{"（没有隐藏的窗口）"});
  }
}

// Both ways of giving a window back keep it given back after a restart, and after the next
// one, whether the program was ended from the tray or killed.
TEST_F(HiddenRecordTest, AWindowGivenBackStaysGivenBackAcrossRestarts) {
  struct Case {
    const char* name;
    bool fromTray;  // else from 弹窗拦截列表's menu
    bool crash;     // else "退出Vantrel"
  } cases[] = {{"from the tray, then an exit", true, false},
               {"from the list, then an exit", false, false},
               {"from the tray, then a crash", true, true},
               {"from the list, then a crash", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StoreHideRule("Ad");
    const WindowHandle ad = AddWindow("Ad");
    Start();
    Pass();
    ASSERT_FALSE(Visible(ad));
    if (c.fromTray) TrayOffers(0);
    else RestoreFromList(0);
    ASSERT_TRUE(Visible(ad));
    for (int restart = 0; restart < 2; ++restart) {
      if (c.crash) Crash();
      else ExitFromTray();
      Start();
      for (int pass = 0; pass < 3; ++pass) Pass();
      EXPECT_TRUE(Visible(ad)) << "restart " << restart;
      EXPECT_EQ(D().windows.actions, (std::vector<std::string>{"hide " + std::to_string(ad),
                                                                     "show " + std::to_string(ad)}))
          << "hidden once, before it was given back";
    }
  }
}

// A window given back is left alone only while it lives: one recreated under its handle
// meanwhile is a new pop-up to its rule.
TEST_F(HiddenRecordTest, AWindowRecreatedUnderTheGivenBackHandleIsHiddenAgain) {
  struct Case {
    const char* name;
    void (*recreate)(HiddenRecordTest&, WindowHandle window);
  } cases[] = {
      {"another process",
       [](HiddenRecordTest& t, WindowHandle w) {
         t.ReplaceWindow(w, t.D().processes.Start("ad.exe", kAdPath), true);
       }},
      {"its program started again under the same id",
       [](HiddenRecordTest& t, WindowHandle w) {
         t.RestartProcessUnderSameId(t.m_adProcess);
         t.ReplaceWindow(w, t.m_adProcess, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    StoreHideRule("Ad");
    const WindowHandle ad = AddWindow("Ad");
    Start();
    Pass();
    TrayOffers(0);
    ASSERT_TRUE(Visible(ad));
    ExitFromTray();
    c.recreate(*this, ad);
    Start();
    Pass();
    EXPECT_FALSE(Visible(ad)) << "not given back: its rule hides it";
    EXPECT_EQ(TrayOffers(), (std::vector<std::string>{"Ad — ad.exe", "", "全部恢复"}));
  }
}

TEST_F(HiddenRecordTest, GarbageRowsArePassedOverAndTheGoodOnesKept) {
  const RecordId rule = StoreHideRule("Ad");
  const WindowHandle ad = AddWindow("Ad");
  Start();
  Pass();
  Crash();
  {
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Database()));
    const std::string insert =
        "insert into 隐藏窗口(窗口句柄,进程标识,进程创建时间,窗口类名,窗口标题,程序路径,规则编号,已恢复) values ";
    const std::string process = std::to_string(m_adProcess), window = std::to_string(ad);
    for (const std::string& values : {
             "('abc'," + process + ",1,'AdWnd','x','',1,0)",             // a handle that is no number
             "(0," + process + ",1,'AdWnd','x','',1,0)",                 // no handle
             "(" + window + ",0,1,'AdWnd','x','',1,0)",                  // no process
             "(" + window + "," + process + ",-5,'AdWnd','x','',1,0)",   // a time before any
             "(" + window + "," + process + ",1,'AdWnd','x','',0,0)",    // no rule
             "(" + window + "," + process + ",1,'AdWnd','x','',1,7)",    // a flag neither 0 nor 1
             "(" + window + "," + process + ",'1.5','AdWnd','x','',1,1)",
             "(x'00ff'," + process + ",1,'AdWnd','x','',1,0)"})  // bytes
      EXPECT_TRUE(fixtures::ExecuteText(db, insert + values)) << values;
    EXPECT_FALSE(fixtures::ExecuteText(db, insert + "(null,null,null,null,null,null,null,null)"))
        << "the table itself refuses a row without values";
  }
  ASSERT_GT(StoredRows().size(), 1u);
  Start();
  EXPECT_EQ(TrayOffers(0), (std::vector<std::string>{"Ad — ad.exe", "", "全部恢复"}));
  EXPECT_TRUE(Visible(ad));
  Pass();
  EXPECT_TRUE(Visible(ad));
  const std::vector<Record> rows = StoredRows();
  ASSERT_EQ(rows.size(), 1u) << "the record written again holds only what it read";
  EXPECT_EQ(rows[0].Get(kHiddenRestoredColumn), "1");
  EXPECT_EQ(rows[0].Get(kHiddenRuleColumn), std::to_string(rule));
}

TEST_F(HiddenRecordTest, EachRowNamesTheWindowItsProcessAndItsRule) {
  const RecordId rule = StoreHideRule("Ad");
  const WindowHandle ad = AddWindow("Ad");
  Start();
  Pass();
  const std::vector<Record> rows = StoredRows();  // written by the pass: a crash now loses nothing
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Get(kHiddenWindowColumn), std::to_string(ad));
  EXPECT_EQ(rows[0].Get(kHiddenProcessColumn), std::to_string(m_adProcess));
  EXPECT_EQ(rows[0].Get(kHiddenCreationColumn), std::to_string(D().processes.CreationTime(m_adProcess)));
  EXPECT_NE(rows[0].Get(kHiddenCreationColumn), "0");
  EXPECT_EQ(rows[0].Get(kHiddenClassColumn), "AdWnd");
  EXPECT_EQ(rows[0].Get(kHiddenTitleColumn), "Ad");
  EXPECT_EQ(rows[0].Get(kHiddenProgramColumn), kAdPath);
  EXPECT_EQ(rows[0].Get(kHiddenRuleColumn), std::to_string(rule));
  EXPECT_EQ(rows[0].Get(kHiddenRestoredColumn), "0");
}

// A rule that is gone never acts again: what the user took back from it leaves the record.
// The windows it hid are still offered, so nothing it hid is lost to the user.
TEST_F(HiddenRecordTest, ADeletedRulesGivenBackWindowsLeaveTheRecord) {
  const RecordId first = StoreHideRule("Ad");
  StoreHideRule("Other");
  const WindowHandle ad = AddWindow("Ad");
  const WindowHandle other = AddWindow("Other");
  Start();
  Pass();
  RestoreFromList(0);
  ASSERT_TRUE(Visible(ad));
  ASSERT_FALSE(Visible(other));
  ASSERT_EQ(StoredRows().size(), 2u);
  {
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Database()));
    ASSERT_TRUE(fixtures::ExecuteText(db, "delete from 弹窗拦截 where 编号序列=" + std::to_string(first)));
  }
  m_app->LoadPopupRules();  // as the list reloads after a delete
  Pass();
  const std::vector<Record> rows = StoredRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Get(kHiddenWindowColumn), std::to_string(other));
  EXPECT_EQ(rows[0].Get(kHiddenRestoredColumn), "0");
  ExitFromTray();
  Start();
  EXPECT_EQ(TrayOffers(0), (std::vector<std::string>{"Other — ad.exe", "", "全部恢复"}));
  EXPECT_TRUE(Visible(other));
}

// A second start that finds the program running reads the record and ends: it writes
// nothing, so the running one's record stays as that one wrote it.
TEST_F(HiddenRecordTest, ASecondInstanceLeavesTheRecordAsTheRunningOneWroteIt) {
  StoreHideRule("Ad");
  const WindowHandle ad = AddWindow("Ad");
  Start();
  Pass();
  const std::vector<Record> before = StoredRows();
  ASSERT_EQ(before.size(), 1u);
  D().windows.Remove(ad);  // gone: the second start leaves it out of what it holds
  App second(D().Ports());
  second.RunStartup();
  ASSERT_TRUE(D().self.exited) << "another instance runs";
  second.OnEnding();
  const std::vector<Record> after = StoredRows();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].values, before[0].values);
}

// A file written before the record existed gains its table when connected; its rules stay
// as they were.
TEST(HiddenRecordStorage, AnOlderFileGainsTheTableAndKeepsItsRules) {
  fakes::RuleDatabaseFolder folder("vantrel-hidden-table-");
  {
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(folder.Path()));
    ASSERT_TRUE(fixtures::ExecuteText(db, fixtures::AddPopupRuleStatement({"Ad", "AdWnd", "0 x 0", "隐藏", ""})));
    ASSERT_TRUE(fixtures::ExecuteText(db, std::string("drop table ") + kHiddenTable));
    ASSERT_FALSE(db.Select(std::string("select * from ") + kHiddenTable).has_value());
  }
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(folder.Path()));
  RuleStore store(db);
  const auto rules = store.LoadPopupRules();
  ASSERT_TRUE(rules.has_value());
  ASSERT_EQ(rules->size(), 1u);
  EXPECT_EQ((*rules)[0].title, std::optional<std::string>("Ad"));
  const auto rows = store.LoadHiddenWindows(kHiddenWindowsKept);
  ASSERT_TRUE(rows.has_value()) << "the table was added";
  EXPECT_TRUE(rows->empty());
  const HiddenWindowRow row{.window = 0x1234,
                            .rule = (*rules)[0].record,
                            .processId = 88,
                            .creationTime = 133000000000000000ull,
                            .className = "AdWnd",
                            .title = "广告",
                            .program = "C:\\Ads\\ad.exe",
                            .restored = true};
  ASSERT_TRUE(store.SaveHiddenWindows({row, row}));
  ASSERT_TRUE(store.SaveHiddenWindows({row}));
  EXPECT_EQ(store.LoadHiddenWindows(kHiddenWindowsKept), std::vector<HiddenWindowRow>{row})
      << "each write replaces the whole record";
}

// A store that counts its writes, for the record's own tests.
class CountingStore final : public HiddenWindowStore {
 public:
  std::optional<std::vector<HiddenWindowRow>> LoadHiddenWindows(std::size_t limit) override {
    limits.push_back(limit);
    return stored;
  }
  bool SaveHiddenWindows(const std::vector<HiddenWindowRow>& rows) override {
    writes.push_back(rows);
    if (!failing) stored = rows;
    return !failing;
  }
  std::vector<HiddenWindowRow> stored;
  std::vector<std::vector<HiddenWindowRow>> writes;
  std::vector<std::size_t> limits;
  bool failing = false;
};

struct WriteBed {
  WriteBed() {
    rig.monitor.StartCounting();
    rig.monitor.StartInterception();
    adProcess = rig.desktop.processes.Start("ad.exe", kAdPath);
  }
  void AddHideRule(const std::string& title, RecordId record) {
    rig.AddRule({std::to_string(rig.rules.Size() + 1), title, "AdWnd", "0 x 0", "隐藏", "", "", std::to_string(record)});
  }
  WindowHandle AddWindow(const std::string& title) {
    return rig.desktop.windows.Add(FakeWindow{0, adProcess, 1, title, "AdWnd"});
  }
  void Pass() {
    rig.desktop.clock.ticks += 2000;
    rig.monitor.RunInterceptionPass();
  }
  fakes::PopupMonitorRig rig;
  CountingStore store;
  std::uint32_t adProcess = 0;
};

TEST(HiddenRecordWrites, OnePassWritesOnceHoweverManyItHidAndNothingWhenNothingChanged) {
  WriteBed t;
  for (int i = 0; i < 3; ++i) t.AddHideRule("Ad " + std::to_string(i), 10 + i);
  for (int i = 0; i < 3; ++i) t.AddWindow("Ad " + std::to_string(i));
  t.rig.monitor.Hidden().Attach(t.store, t.rig.rules);
  EXPECT_TRUE(t.store.writes.empty()) << "reading the record writes nothing";
  t.Pass();
  ASSERT_EQ(t.store.writes.size(), 1u);
  EXPECT_EQ(t.store.writes[0].size(), 3u);
  t.Pass();
  t.Pass();
  EXPECT_EQ(t.store.writes.size(), 1u) << "nothing new: nothing written";
  EXPECT_EQ(t.rig.monitor.Hidden().RestoreAll(), 3u);
  ASSERT_EQ(t.store.writes.size(), 2u) << "one write for the whole command";
  for (const HiddenWindowRow& row : t.store.writes[1]) EXPECT_TRUE(row.restored);
}

TEST(HiddenRecordWrites, NothingIsWrittenBeforeTheRecordIsReadAndAFailedWriteIsTriedAgain) {
  WriteBed t;
  t.AddHideRule("Ad", 10);
  t.AddWindow("Ad");
  t.Pass();  // before the record is read: a start that wrote now would lose it
  t.store.failing = true;
  t.rig.monitor.Hidden().Attach(t.store, t.rig.rules);
  EXPECT_EQ(t.store.limits, std::vector<std::size_t>{2 * kHiddenWindowsKept}) << "read with a bound";
  EXPECT_TRUE(t.store.writes.empty());
  t.AddHideRule("Ad 2", 11);
  t.AddWindow("Ad 2");
  t.Pass();
  ASSERT_EQ(t.store.writes.size(), 1u);
  t.store.failing = false;
  t.Pass();
  ASSERT_EQ(t.store.writes.size(), 2u) << "the failed write comes again at the next pass";
  EXPECT_EQ(t.store.stored.size(), 2u);
  t.Pass();
  EXPECT_EQ(t.store.writes.size(), 2u);
}

// Stored rows are bounded as the record in memory is, whatever the file holds.
TEST(HiddenRecordWrites, WhatIsReadBackIsBoundedAsWhatIsKept) {
  WriteBed t;
  t.AddHideRule("Ad 2", 10);
  std::string longTitle;
  for (int i = 0; i < 500; ++i) longTitle += "广告";
  const WindowHandle stored = t.AddWindow(longTitle);
  t.rig.desktop.windows.windows.back().visible = false;
  t.store.stored.push_back({.window = stored,
                            .rule = 10,
                            .processId = t.adProcess,
                            .creationTime = t.rig.desktop.processes.CreationTime(t.adProcess),
                            .className = "AdWnd",
                            .title = longTitle,
                            .program = "C:\\" + std::string(5000, 'd') + "\\ad.exe"});
  t.rig.monitor.Hidden().Attach(t.store, t.rig.rules);
  t.AddWindow("Ad 2");
  t.Pass();  // hides the new window, and writes the record with the one read back
  ASSERT_EQ(t.store.writes.size(), 1u);
  ASSERT_EQ(t.store.writes[0].size(), 2u);
  const HiddenWindowRow& read = t.store.writes[0][1];
  EXPECT_EQ(read.window, stored);
  EXPECT_EQ(read.title, longTitle.substr(0, 3 * kHiddenTitleCharactersKept));
  EXPECT_EQ(read.program, "ad.exe") << "a path that long is kept by its file name";
}

}  // namespace
}  // namespace vantrel
