// Hit counts: how often each rule acted and when, stored with the rule, shown in two list
// columns, never carried by a rule file; and sorting a list by a column header.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/list_columns.h"
#include "app/rule_hit_recorder.h"
#include "app/rule_list_views.h"
#include "fakes/statement_texts.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_version_info.h"
#include "fakes/feature_rigs.h"
#include "fakes/list_rigs.h"
#include "fakes/rule_fixtures.h"
#include "fakes/test_folder.h"
#include "platform/table_model.h"
#include "platform/table_sorting.h"
#include "platform/utf8_path.h"
#include "storage/rule_pack.h"
#include "storage/rule_store.h"

namespace vantrel {

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// Fixture for tests that need a real database file: each test gets its own folder, made in SetUp
// before any file is created in it and removed in TearDown, and Path gives a file in it as UTF-8
// text, rules.mdb unless another name is passed.
class RuleHitsStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel_hits_");
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    // The error_code overload of remove_all reports failure through ec instead of throwing, so
    // teardown never throws even when the folder is already gone or a file in it is still open.
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
  std::string Path(const char* name = "rules.mdb") const { return PathToUtf8(m_folder / name); }
  fs::path m_folder;
};

// Shared rule values: kAd and kNews become pop-up rules and kPlayer a process rule, so tests can
// compare what they load back against the same values through SameRule.
const PopupValues kAd = {"广告", "AdWnd", "0 x 0", "关闭", "C:\\Ads\\ad.exe"};
const PopupValues kNews = {"今日热点", "NewsWnd", "400 x 300", "隐藏", "C:\\News\\news.exe"};
const ProcessValues kPlayer = {"播放器", "player.exe", "更新：update.exe", "C:\\Player\\player.exe"};

// The inner block ends before the database is opened again, so the first connection and its store
// are destroyed first and the second half reads only what reached the file, as a restart would.
TEST_F(RuleHitsStorageTest, AHitCountsAndTimesTheRuleAndSurvivesARestart) {
  {
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Path()));
    RuleStore store(db);
    ASSERT_TRUE(store.Add(Popup(kAd)));
    ASSERT_TRUE(store.Add(Popup(kNews)));
    ASSERT_TRUE(store.Add(Process(kPlayer)));
    const auto popups = store.LoadPopupRules().value();
    const auto processes = store.LoadProcessRules().value();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].hits, RuleHits{}) << "a new rule has not hit yet";
    // Two hits on the second pop-up rule: the count becomes 2 and the last-hit time is the one
    // from the later call, not the earlier.
    ASSERT_TRUE(store.RecordPopupHit(popups[1].record, "2026-12-13 09:00:00"));
    ASSERT_TRUE(store.RecordPopupHit(popups[1].record, "2026-12-13 10:30:05"));
    ASSERT_TRUE(store.RecordProcessHit(processes[0].record, "2026-12-13 11:00:00"));
    // Record 0 is never given to a stored rule, so recording a hit against it must report failure
    // rather than succeed silently.
    EXPECT_FALSE(store.RecordPopupHit(0, "2026-12-13 11:00:00")) << "no record names no rule";
  }
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  RuleStore store(db);
  const auto popups = store.LoadPopupRules().value();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].hits, RuleHits{});
  EXPECT_EQ(popups[1].hits, (RuleHits{2, "2026-12-13 10:30:05"}));
  EXPECT_TRUE(popups[1].SameRule(Popup(kNews))) << "a hit changes nothing of the rule itself";
  const auto processes = store.LoadProcessRules().value();
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_EQ(processes[0].hits, (RuleHits{1, "2026-12-13 11:00:00"}));

  // Changing the rule keeps what it did.
  PopupRule changed = Popup({"新广告", "AdWnd", "0 x 0", "关闭", ""}, popups[1].record);
  // The changed rule carries the stored rule's record, so Change rewrites that same row with a new
  // title and an empty source; the count of 2 read back shows an edit leaves the hit columns
  // alone.
  ASSERT_TRUE(store.Change(changed));
  EXPECT_EQ(store.LoadPopupRules().value()[1].hits.count, 2u);
}

TEST_F(RuleHitsStorageTest, AnEarlierFileGainsTheHitColumnsAtZeroAndKeepsItsRules) {
  {
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(Path()));
    // Both tables as the first version made them.
    ASSERT_TRUE(ExecuteText(db, "drop table 弹窗拦截"));
    ASSERT_TRUE(ExecuteText(db, "drop table 进程列表"));
    ASSERT_TRUE(ExecuteText(db, 
        "create table 弹窗拦截(编号序列 integer primary key autoincrement, 窗口标题 text default '', "
        "窗口类名 text default '', 窗口大小 text default '', 拦截方式 text default '', 弹窗来源 text default '')"));
    ASSERT_TRUE(ExecuteText(db, 
        "create table 进程列表(编号序列 integer primary key autoincrement, 主程序名 text default '', "
        "进程名称 text default '', 规则文本 text default '', 文件路径 text default '')"));
    ASSERT_TRUE(ExecuteText(db, "insert into 弹窗拦截(窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源) "
                                    "values ('广告','AdWnd','0 x 0','关闭','C:\\Ads\\ad.exe')"));
    ASSERT_TRUE(ExecuteText(db, "insert into 进程列表(主程序名,进程名称,规则文本,文件路径) "
                                    "values ('播放器','player.exe','更新：update.exe','C:\\Player\\player.exe')"));
  }
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  for (const char* table : {"弹窗拦截", "进程列表"}) {
    const auto columns = db.Select(std::string("select name from pragma_table_info('") + table + "')").value();
    std::vector<std::string> names;
    for (const Record& r : columns) names.push_back(r.Get("name"));
    // Both hit columns must be present in both tables after ConnectDatabase; the table name is
    // streamed so a failure says which table lacks them.
    EXPECT_NE(std::find(names.begin(), names.end(), "命中次数"), names.end()) << table;
    EXPECT_NE(std::find(names.begin(), names.end(), "最近命中"), names.end()) << table;
  }
  RuleStore store(db);
  const auto popups = store.LoadPopupRules().value();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(popups[0].SameRule(Popup(kAd)));
  // Rows that existed before the columns were added read as never hit, a count of zero and an
  // empty time.
  EXPECT_EQ(popups[0].hits, RuleHits{});
  const auto processes = store.LoadProcessRules().value();
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_TRUE(processes[0].SameRule(Process(kPlayer)));
  EXPECT_EQ(processes[0].hits, RuleHits{});
  // The added columns take hits like a new file's.
  ASSERT_TRUE(store.RecordPopupHit(popups[0].record, "2026-12-13 09:00:00"));
  ASSERT_TRUE(store.RecordProcessHit(processes[0].record, "2026-12-13 09:00:01"));
  EXPECT_EQ(store.LoadPopupRules().value()[0].hits, (RuleHits{1, "2026-12-13 09:00:00"}));
  EXPECT_EQ(store.LoadProcessRules().value()[0].hits, (RuleHits{1, "2026-12-13 09:00:01"}));
}

TEST_F(RuleHitsStorageTest, ExportThenImportCarriesNoHits) {
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
  RuleDatabase db;
  ASSERT_TRUE(db.ConnectDatabase(Path()));
  RuleStore store(db);
  ASSERT_TRUE(store.Add(Popup(kAd)));
  ASSERT_TRUE(store.Add(Process(kPlayer)));
  const RecordId popupRecord = store.LoadPopupRules().value()[0].record;
  const RecordId processRecord = store.LoadProcessRules().value()[0].record;
  for (int i = 0; i < 3; ++i) {
    // With i running from 0 to 2, each rule gets three hits at three distinct times that differ
    // only in the last second digit.
    ASSERT_TRUE(store.RecordPopupHit(popupRecord, "2026-12-13 09:00:0" + std::to_string(i)));
    ASSERT_TRUE(store.RecordProcessHit(processRecord, "2026-12-13 09:00:0" + std::to_string(i)));
  }

  const std::vector<PopupRule> popups = store.LoadPopupRules().value();
  const std::vector<ProcessRule> processes = store.LoadProcessRules().value();
  ASSERT_EQ(popups[0].hits.count, 3u);
  // Each pack holds one kind: the pop-up pack has an empty process list and the process pack an
  // empty pop-up list.
  const std::string popupFile = SerializeRulePack({RuleKind::Popup, popups, {}});
  const std::string processFile = SerializeRulePack({RuleKind::Process, {}, processes});
  for (const std::string& file : {popupFile, processFile}) {
    // No trace of hits may reach the file: neither the day the hits were stamped, nor the stored
    // column word, nor any key containing "hit".
    EXPECT_EQ(file.find("2026-12-13"), std::string::npos) << file;
    EXPECT_EQ(file.find("命中"), std::string::npos) << file;
    EXPECT_EQ(file.find("hit"), std::string::npos) << file;
  }

  // Into another database, as an import adds them.
  RuleDatabase other;
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path("other.mdb")));
  ASSERT_TRUE(other.ConnectDatabase(Path("other.mdb")));
  RuleStore otherStore(other);
  const RulePackResult popupPack = ParseRulePack(popupFile);
  const RulePackResult processPack = ParseRulePack(processFile);
  ASSERT_TRUE(std::holds_alternative<RulePack>(popupPack));
  ASSERT_TRUE(std::holds_alternative<RulePack>(processPack));
  // Parsing gives every rule empty hits, so an import can never bring counts in from a file.
  for (const PopupRule& rule : std::get<RulePack>(popupPack).popupRules) EXPECT_EQ(rule.hits, RuleHits{});
  ASSERT_TRUE(otherStore.AddAll(std::get<RulePack>(popupPack).popupRules));
  ASSERT_TRUE(otherStore.AddAll(std::get<RulePack>(processPack).processRules));
  const auto imported = otherStore.LoadPopupRules().value();
  ASSERT_EQ(imported.size(), 1u);
  // SameRule holds here although popups[0] has three hits and the imported rule none, so it
  // compares the rule's own fields and not its hits.
  EXPECT_TRUE(imported[0].SameRule(popups[0]));
  EXPECT_EQ(imported[0].hits, RuleHits{});
  const auto importedProcesses = otherStore.LoadProcessRules().value();
  ASSERT_EQ(importedProcesses.size(), 1u);
  EXPECT_EQ(importedProcesses[0].hits, RuleHits{});
}

// The stored count text is read strictly: only a plain run of digits counts, while empty text, a
// sign or trailing characters give 0; the eleven-digit case needs more than 32 bits, so counts
// keep their full 64-bit value.
TEST(RuleHitValues, ACountThatIsNoWholeNumberReadsAsZero) {
  const struct {
    const char* stored;
    std::uint64_t count;
  } cases[] = {{"0", 0}, {"7", 7}, {"12345678901", 12345678901ull}, {"", 0}, {"-3", 0}, {"4x", 0}, {"x", 0}};
  for (const auto& c : cases) EXPECT_EQ(HitsFromValues(c.stored, "").count, c.count) << c.stored;
}

// ---- the recorder: stored, then shown in the rule's row ----

class RuleHitRecorderTest : public RuleHitsStorageTest {
 protected:
  // Each test starts with two pop-up rules and one process rule stored and already drawn into both
  // tables, all with no hits.
  void SetUp() override {
    RuleHitsStorageTest::SetUp();
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    ASSERT_TRUE(model.数据库连接1.ConnectDatabase(Path()));
    ASSERT_TRUE(model.store.Add(Popup(kAd)));
    ASSERT_TRUE(model.store.Add(Popup(kNews)));
    ASSERT_TRUE(model.store.Add(Process(kPlayer)));
    Reload();
  }
  // Does what a program start does: replaces the in-memory rule lists with the stored rules and
  // redraws both tables from them.
  void Reload() {
    model.popupRules.Replace(model.store.LoadPopupRules().value());
    model.processRules.Replace(model.store.LoadProcessRules().value());
    ShowPopupRules(model.popupRules, versions, model.弹窗拦截列表);
    ShowProcessRules(model.processRules, model.进程列表);
  }
  // Reads one column of the pop-up table from the top row down, so expectations follow the order
  // currently shown, including any sort.
  std::vector<std::string> PopupColumn(std::size_t column) const {
    std::vector<std::string> cells;
    for (std::size_t row = 0; row < model.弹窗拦截列表.RowCount(); ++row)
      cells.push_back(model.弹窗拦截列表.Cell(row, column));
    return cells;
  }
  fakes::FakeDesktop desktop;
  FakeVersionInfo versions;
  MainModel model;
  // The recorder holds references into model, so it must be declared after model: members are
  // built in declaration order and model has to exist first.
  RuleHitRecorder recorder{desktop.clock, desktop.view,
                           {.store = model.store,
                            .popupRules = model.popupRules,
                            .processRules = model.processRules,
                            .popupTable = model.弹窗拦截列表,
                            .processTable = model.进程列表}};
};

TEST_F(RuleHitRecorderTest, HitsAreWrittenTogetherEveryFewSecondsAndShownOnceWritten) {
  // Before any hit, each row shows a count of "0" and an empty last-hit cell.
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(PopupColumn(kPopupLastHitColumn), (std::vector<std::string>{"", ""}));
  const RecordId news = model.popupRules[1].record;
  const std::uint64_t revision = model.popupRules.Revision();
  desktop.clock.clock24 = false;  // the stored time sorts as times do, whatever the locale
  // Every hit below is stamped with this wall time from the fake clock, whatever tick it arrives
  // on.
  desktop.clock.now = {2026, 12, 13, 15, 4, 5};
  // Hits only queue in the recorder here; two on the same rule are later written as one count of
  // 2.
  recorder.PopupRuleHit(news);
  recorder.PopupRuleHit(news);
  recorder.ProcessRuleHit(model.processRules[0].record);
  // One tick short of kHitWriteEveryMs is not yet time, so the OnTick that follows must neither
  // write, nor update the cells, nor redraw any list.
  desktop.clock.ticks += kHitWriteEveryMs - 1;
  recorder.OnTick();
  EXPECT_EQ(model.store.LoadPopupRules().value()[1].hits, RuleHits{}) << "not written before its time";
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"0", "0"})) << "nor shown";
  EXPECT_TRUE(desktop.view.changedLists.empty());

  // Reaching the interval exactly is enough to write; the second OnTick right after finds nothing
  // queued, which is why each list is redrawn only once.
  desktop.clock.ticks += 1;
  recorder.OnTick();
  recorder.OnTick();
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(PopupColumn(kPopupLastHitColumn), (std::vector<std::string>{"", "2026-12-13 15:04:05"}));
  // The in-memory rule takes the hits as well, so what the table shows and what the rule holds
  // agree without a reload.
  EXPECT_EQ(model.popupRules[1].hits, (RuleHits{2, "2026-12-13 15:04:05"}));
  EXPECT_EQ(model.进程列表.Cell(0, kProcessHitCountColumn), "1");
  EXPECT_EQ(model.进程列表.Cell(0, kProcessLastHitColumn), "2026-12-13 15:04:05");
  // Revision stays the same: hits are applied to the rules in place instead of through Replace, so
  // nothing keyed on the revision is rebuilt.
  EXPECT_EQ(model.popupRules.Revision(), revision) << "nothing derived from the rules is rebuilt for a hit";
  EXPECT_EQ(desktop.view.changedLists, (std::vector<ListId>{ListId::弹窗拦截列表, ListId::进程列表}))
      << "each list redrawn once, at the tick";

  // What the next start reads.
  Reload();
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(model.进程列表.Cell(0, kProcessHitCountColumn), "1");
}

// The program ends: what waits is written then, whenever the last write was.
TEST_F(RuleHitRecorderTest, NothingWaitingIsLostWhenTheProgramEnds) {
  recorder.PopupRuleHit(model.popupRules[0].record);
  // Ten ticks fall short of the write interval, which the count of 0 just after confirms, so the
  // hit is still waiting when WriteNow is called.
  desktop.clock.ticks += 10;
  recorder.OnTick();
  ASSERT_EQ(model.store.LoadPopupRules().value()[0].hits.count, 0u);
  EXPECT_TRUE(recorder.WriteNow());
  EXPECT_EQ(model.store.LoadPopupRules().value()[0].hits.count, 1u);
  // With the queue empty, WriteNow still reports success and the stored count stays at 1.
  EXPECT_TRUE(recorder.WriteNow()) << "nothing left: nothing to do";
  EXPECT_EQ(model.store.LoadPopupRules().value()[0].hits.count, 1u);
}

// Every write the store is asked for, passed on to the real one.
class CountingHitStore final : public RuleHitStore {
 public:
  explicit CountingHitStore(RuleHitStore& store) : m_store(store) {}
  bool RecordHits(const std::vector<RuleHitsSince>& popup, const std::vector<RuleHitsSince>& process) override {
    ++writes;
    return m_store.RecordHits(popup, process);
  }
  // The wrapped store's fault is forwarded, so the recorder sees the real reason for any write
  // that failed.
  StatementFault LastFault() const override { return m_store.LastFault(); }
  int writes = 0;

 private:
  RuleHitStore& m_store;
};

TEST_F(RuleHitRecorderTest, AThousandHitsInOneTurnAreOneWrite) {
  CountingHitStore counting(model.store);
  RuleHitRecorder batched{desktop.clock, desktop.view,
                          {.store = counting,
                           .popupRules = model.popupRules,
                           .processRules = model.processRules,
                           .popupTable = model.弹窗拦截列表,
                           .processTable = model.进程列表}};
  const RecordId ad = model.popupRules[0].record, news = model.popupRules[1].record;
  // i % 4 == 0 holds for i = 0, 4, …, 996, which is 250 values, so news gets 250 hits and ad the
  // other 750.
  for (int i = 0; i < 1000; ++i) batched.PopupRuleHit(i % 4 == 0 ? news : ad);
  // Five ticks of 1000 each cover at least one write time; after the first write nothing waits, so
  // the later ticks must not write again.
  for (int tick = 0; tick < 5; ++tick) {
    desktop.clock.ticks += 1000;
    batched.OnTick();
  }
  EXPECT_EQ(counting.writes, 1) << "one transaction for the burst, none while nothing waits";
  // The table is unsorted, so rows stay in stored order: ad with 750 hits, then news with 250.
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"750", "250"}));
  const std::vector<PopupRule> stored = model.store.LoadPopupRules().value();
  EXPECT_EQ(stored[0].hits.count, 750u);
  EXPECT_EQ(stored[1].hits.count, 250u);
}

TEST_F(RuleHitRecorderTest, AHitThatCannotBeStoredIsNotShownEither) {
  const RecordId ad = model.popupRules[0].record;
  fs::remove(Path());  // the file vanished while the program ran: every write fails
  // Earlier redraws are cleared so that only what the failed write causes is checked.
  desktop.view.changedLists.clear();
  recorder.PopupRuleHit(ad);
  EXPECT_FALSE(recorder.WriteNow());
  // A tick after the failure must not show the hit either: the rule's hits, its cells and the
  // redraw list all stay as they were.
  recorder.OnTick();
  EXPECT_EQ(model.popupRules[0].hits, RuleHits{});
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"0", "0"}));
  EXPECT_TRUE(desktop.view.changedLists.empty());
}

TEST_F(RuleHitRecorderTest, AFileAnotherProgramHoldsLockedKeepsTheHitsForTheNextWrite) {
  const RecordId ad = model.popupRules[0].record;
  sqlite3* other = nullptr;
  // A second SQLite connection to the same file takes an exclusive transaction, which keeps the
  // recorder's connection from writing until it commits.
  ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  recorder.PopupRuleHit(ad);
  // The time the failed write took is only printed, never asserted, so the test does not depend on
  // how long the store waits for the lock.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(recorder.WriteNow());
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(model.store.LastFault(), StatementFault::kLocked);
  std::printf("a write of hits against the held lock gave up after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  // Committing ends the exclusive transaction and releases the lock; the connection is closed
  // straight after.
  ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The refused hit is kept neither in the rule nor on screen.
  EXPECT_EQ(model.popupRules[0].hits, RuleHits{});
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"0", "0"}));

  // The lock gone, the next write keeps the hit that waited and the one after it, and a
  // save waits for a lock as it always did.
  recorder.PopupRuleHit(ad);
  // The count of 2 shows the hit refused under the lock stayed queued and went out with the new
  // one in the same write.
  EXPECT_TRUE(recorder.WriteNow());
  EXPECT_EQ(model.popupRules[0].hits.count, 2u);
  EXPECT_EQ(model.store.LoadPopupRules().value()[0].hits.count, 2u);
  EXPECT_TRUE(model.store.Add(Popup(kAd)));
}

TEST_F(RuleHitRecorderTest, ASortedListStaysSortedAsHitsComeIn) {
  // The first click sorts the hit column ascending and the second reverses it, which the existing
  // comment on the next line calls most hits first.
  model.弹窗拦截列表.SortBy(kPopupHitCountColumn);
  model.弹窗拦截列表.SortBy(kPopupHitCountColumn);  // most hits first
  recorder.PopupRuleHit(model.popupRules[1].record);
  ASSERT_TRUE(recorder.WriteNow());
  // With one hit against none, news moves to the top; two hits on ad then put it above news.
  EXPECT_EQ(PopupColumn(kPopupTitleColumn), (std::vector<std::string>{"今日热点", "广告"}));
  recorder.PopupRuleHit(model.popupRules[0].record);
  recorder.PopupRuleHit(model.popupRules[0].record);
  ASSERT_TRUE(recorder.WriteNow());
  EXPECT_EQ(PopupColumn(kPopupTitleColumn), (std::vector<std::string>{"广告", "今日热点"}));
  EXPECT_EQ(PopupColumn(kPopupHitCountColumn), (std::vector<std::string>{"2", "1"}));
  // A reload keeps the chosen sort.
  Reload();
  // Reload replaces the rows, and the table keeps the chosen sort and applies it again.
  EXPECT_EQ(PopupColumn(kPopupTitleColumn), (std::vector<std::string>{"广告", "今日热点"}));
}

// ---- the monitors report each action they count ----

TEST(RuleHitsFromMonitors, EveryCountedInterceptionIsAHitOfItsRule) {
  fakes::PopupMonitorRig rig;
  // forceClose is switched off and counting started before the pass; rules carry their record as
  // the last field: 41, 42 and 43.
  rig.forceClose.on = false;
  rig.monitor.StartCounting();
  rig.desktop.windows.Add({0, 1, 1, "Ad", "AdClass"});
  rig.desktop.windows.Add({0, 1, 1, "Hidden ad", "HiddenClass", {0, 0, 10, 10}, false});
  rig.AddRule({"1", "Ad", "AdClass", "0 x 0", "关闭", "", "", "41"});
  // Rule 42 matches no window, and the rule for the hidden window records no hit, so the only hits
  // come from the counted interceptions of rule 41.
  rig.AddRule({"2", "Nothing", "NoClass", "0 x 0", "关闭", "", "", "42"});
  rig.AddRule({"3", "Hidden ad", "HiddenClass", "0 x 0", "隐藏", "", "", "43"});
  rig.monitor.RunInterceptionPass();
  // The same window appears again, so the second pass intercepts it again and adds a second hit to
  // rule 41.
  rig.desktop.windows.Add({0, 1, 1, "Ad", "AdClass"});  // the program opens its ad again
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(rig.monitor.InterceptionCount(), 2u);
  EXPECT_EQ(rig.hits.popup, (std::vector<RecordId>{41, 41})) << "one hit per logged action, none without one";
  EXPECT_TRUE(rig.hits.process.empty());
}

TEST(RuleHitsFromMonitors, EndingALeftoverChildIsAHitOfItsRule) {
  fakes::ProcessMonitorRig rig;
  rig.monitor.StartProcessMonitoring();
  rig.monitor.StartCounting();
  // Rule records are 7 and 8; update.exe is a child named by the player rule, and helper.exe by
  // the editor rule.
  rig.AddRule({"1", "播放器", "player.exe", "更新：update.exe", "", "7"});
  rig.AddRule({"2", "编辑器", "editor.exe", "助手：helper.exe", "", "8"});
  rig.desktop.processes.Start("update.exe");
  rig.desktop.processes.Start("editor.exe");  // its main program runs: its child stays
  rig.desktop.processes.Start("helper.exe");
  // Only update.exe is ended, so there is one close and one hit for record 7; helper.exe stays
  // because the shown comment says its main program, editor.exe, runs.
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.monitor.CloseCount(), 1u);
  EXPECT_EQ(rig.hits.process, std::vector<RecordId>{7});
  EXPECT_TRUE(rig.hits.popup.empty());

  rig.monitor.StopProcessMonitoring();  // watching only: nothing ended, no hit
  rig.desktop.processes.Start("update.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.hits.process, std::vector<RecordId>{7});
}

// ---- sorting by a column header ----

TableModel SortTable() {
  TableModel table({{"序列", 50, ColumnKind::kNumber}, {"名称", 100}, {"命中次数", 80, ColumnKind::kNumber},
                    {"最近命中", 150}});
  table.AppendRow({"1", "b", "10", "2026-12-13 09:00:00"});
  table.AppendRow({"2", "a", "9", ""});
  table.AppendRow({"3", "C", "10", "2026-12-12 23:59:59"});
  table.AppendRow({"4", "a", "0", ""});
  return table;
}

// Reads column 0 from the top down, the 序列 each row was given, so the result shows where the sort
// put every row.
std::vector<std::string> OrderColumn(const TableModel& table) {
  std::vector<std::string> cells;
  for (std::size_t row = 0; row < table.RowCount(); ++row) cells.push_back(table.Cell(row, 0));
  return cells;
}

TEST(TableSorting, HeaderClicksSortNumbersByValueTextsByBytesAndTiesKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::size_t> clicks;
    std::vector<std::string> order;  // 序列 of the rows, top first
  };
  // Worked trace for the count column: 0, 9, 10, 10 ascending gives 4, 2, 1, 3; descending keeps 1
  // before 3 because tied rows stay in the order they were added. For names, byte order puts "C"
  // before "a" before "b", giving 3, 2, 4, 1.
  const Case cases[] = {
      {"numbers by value, not as text (9 before 10)", {2}, {"4", "2", "1", "3"}},
      {"a second click reverses; ties still in the order added", {2, 2}, {"1", "3", "2", "4"}},
      {"a third click sorts up again", {2, 2, 2}, {"4", "2", "1", "3"}},
      {"texts by their bytes: capitals first, ties in the order added", {1}, {"3", "2", "4", "1"}},
      {"texts reversed", {1, 1}, {"1", "2", "4", "3"}},
      {"never hit (empty time) first, then by time", {3}, {"2", "4", "3", "1"}},
      {"another column starts up again", {2, 2, 3}, {"2", "4", "3", "1"}},
      {"the order column gives the order added back", {2, 0}, {"1", "2", "3", "4"}},
      {"the order column reversed", {0, 0}, {"4", "3", "2", "1"}},
      {"a column that does not exist changes nothing", {9}, {"1", "2", "3", "4"}},
  };
  // Every case starts from a fresh table, so clicks from one case never carry into the next.
  for (const Case& c : cases) {
    TableModel table = SortTable();
    for (std::size_t column : c.clicks) table.SortBy(column);
    EXPECT_EQ(OrderColumn(table), c.order) << c.name;
  }
}

TEST(TableSorting, NumberCellsWithoutANumberComeFirst) {
  // In a number column an empty cell sorts before 0, "9" comes before "10" by value though as text
  // it would not, and "-1" before "0" shows negative numbers are read as numbers.
  EXPECT_TRUE(CellBefore("", "0", ColumnKind::kNumber));
  EXPECT_FALSE(CellBefore("0", "", ColumnKind::kNumber));
  EXPECT_TRUE(CellBefore("9", "10", ColumnKind::kNumber));
  EXPECT_FALSE(CellBefore("9", "10", ColumnKind::kText));
  EXPECT_TRUE(CellBefore("-1", "0", ColumnKind::kNumber));
}

TEST(TableSorting, TheSelectionStaysOnItsRowAndNamesTheRowsSource) {
  TableModel table = SortTable();
  table.Select(1);  // 序列 2
  // SelectedSource is the 0-based position of the row in the order it was added, so the row with
  // 序列 2 is source 1.
  EXPECT_EQ(table.SelectedSource(), 1);
  table.SortBy(2);  // 4, 2, 1, 3
  // Ascending by count gives 4, 2, 1, 3, leaving 序列 2 in row 1; descending gives 1, 3, 2, 4, so
  // the selection follows it to row 2.
  EXPECT_EQ(table.Selection(), 1);
  table.SortBy(2);  // 1, 3, 2, 4
  EXPECT_EQ(table.Selection(), 2);
  EXPECT_EQ(table.Cell(2, 0), "2");
  EXPECT_EQ(table.SelectedSource(), 1) << "the row still names what it was drawn from";
  table.Select(-1);
  EXPECT_EQ(table.SelectedSource(), -1);
  // Cleared and drawn again: the sort holds for the new rows once applied.
  table.Clear();
  table.AppendRow({"1", "x", "1", ""});
  table.AppendRow({"2", "y", "5", ""});
  // The descending count sort from the two clicks above is still set: ApplySort puts the count of
  // 5 above the count of 1, so source 1 shows in row 0 and source 0 in row 1.
  table.ApplySort();
  EXPECT_EQ(OrderColumn(table), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(table.SourceOf(0), 1);
  EXPECT_EQ(table.SourceOf(1), 0);
}

TEST(TableSorting, BothRuleListsSortHitsAndOrderByNumber) {
  const TableModel popups = MakePopupRuleTable();
  const TableModel processes = MakeProcessRuleTable();
  // The hit count and order columns must compare by value, while the last-hit time compares as
  // text, which sorts correctly because every stored time has the same fixed layout.
  EXPECT_EQ(popups.Columns()[kPopupHitCountColumn].kind, ColumnKind::kNumber);
  EXPECT_EQ(popups.Columns()[kPopupOrderColumn].kind, ColumnKind::kNumber);
  EXPECT_EQ(popups.Columns()[kPopupLastHitColumn].kind, ColumnKind::kText);
  EXPECT_EQ(popups.Columns()[kPopupTitleColumn].kind, ColumnKind::kText);
  EXPECT_EQ(processes.Columns()[kProcessHitCountColumn].kind, ColumnKind::kNumber);
  EXPECT_EQ(processes.Columns()[kProcessOrderColumn].kind, ColumnKind::kNumber);
  EXPECT_EQ(processes.Columns()[kProcessLastHitColumn].kind, ColumnKind::kText);
}

// ---- the main window's header click, and the commands on a sorted list ----

// Three pop-up rules, 乙 hit three times, 丙 once, 甲 never; two process rules, 编辑器 hit
// once.
void StoreRulesWithHits(RuleStore& store) {
  // A failing ASSERT in this void helper returns only from the helper; the test that called it
  // goes on running.
  ASSERT_TRUE(store.Add(Popup({"甲", "W1", "0 x 0", "关闭", "C:\\a\\a.exe"})));
  ASSERT_TRUE(store.Add(Popup({"乙", "W2", "0 x 0", "关闭", "C:\\b\\b.exe"})));
  ASSERT_TRUE(store.Add(Popup({"丙", "W3", "0 x 0", "关闭", "C:\\c\\c.exe"})));
  const auto rules = store.LoadPopupRules().value();
  // rules[1] is 乙 in added order, so it gets three hits and 丙, at rules[2], gets one.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.RecordPopupHit(rules[1].record, "2026-12-13 09:00:00"));
  ASSERT_TRUE(store.RecordPopupHit(rules[2].record, "2026-12-13 09:00:00"));
  ASSERT_TRUE(store.Add(Process({"主程序", "main.exe", "助手：helper.exe", "C:\\m\\main.exe"})));
  ASSERT_TRUE(store.Add(Process({"编辑器", "editor.exe", "更新：update.exe", "C:\\e\\editor.exe"})));
  // The second stored process rule, 编辑器, gets the single process hit.
  ASSERT_TRUE(store.RecordProcessHit(store.LoadProcessRules().value()[1].record, "2026-12-13 09:00:00"));
}

// The main window's header clicks, as App routes them to the lists.
class HeaderClickWiringTest : public RuleHitsStorageTest {
 protected:
  // The rules are stored through the app's own model and then loaded through App, so the lists are
  // filled the way the program fills them.
  void SetUp() override {
    RuleHitsStorageTest::SetUp();
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    ASSERT_TRUE(app.Model().数据库连接1.ConnectDatabase(Path()));
    StoreRulesWithHits(app.Model().store);
    app.LoadPopupRules();
    app.LoadProcessRules();
  }
  std::vector<std::string> Titles(ListId list) {
    std::vector<std::string> titles;
    const TableModel& table = app.Table(list);
    for (std::size_t row = 0; row < table.RowCount(); ++row) titles.push_back(table.Cell(row, 1));
    return titles;
  }
  fakes::FakeDesktop desktop;
  // The app is built from the fake desktop's ports; desktop is declared first, so it exists before
  // the app is built.
  App app{desktop.Ports()};
};

TEST_F(HeaderClickWiringTest, AHeaderClickSortsTheListAndAReloadKeepsTheSort) {
  desktop.view.changedLists.clear();
  app.OnListHeaderClick(ListId::弹窗拦截列表, kPopupHitCountColumn);
  // One click sorts ascending by count: 甲 with 0, 丙 with 1, 乙 with 3; only the pop-up list is
  // redrawn.
  EXPECT_EQ(Titles(ListId::弹窗拦截列表), (std::vector<std::string>{"甲", "丙", "乙"})) << "never hit first";
  EXPECT_EQ(desktop.view.changedLists, std::vector<ListId>{ListId::弹窗拦截列表});
  app.OnListHeaderClick(ListId::弹窗拦截列表, kPopupHitCountColumn);
  EXPECT_EQ(Titles(ListId::弹窗拦截列表), (std::vector<std::string>{"乙", "丙", "甲"}));
  app.LoadPopupRules();
  EXPECT_EQ(Titles(ListId::弹窗拦截列表), (std::vector<std::string>{"乙", "丙", "甲"})) << "a reload keeps the sort";
  app.OnListHeaderClick(ListId::进程列表, kProcessHitCountColumn);
  app.OnListHeaderClick(ListId::进程列表, kProcessHitCountColumn);
  // Two clicks sort the process list descending, so 编辑器 with one hit comes before 主程序 with none.
  EXPECT_EQ(Titles(ListId::进程列表), (std::vector<std::string>{"编辑器", "主程序"}));
  // The residual list is rebuilt in its rules' order every pass: its header sorts nothing.
  app.Model().程序终结列表.AppendRow({"1", "b"});
  app.Model().程序终结列表.AppendRow({"2", "a"});
  app.OnListHeaderClick(ListId::程序终结列表, 1);
  // An ascending sort by that column would put "a" first; "b" still on top shows the click is
  // ignored for this list.
  EXPECT_EQ(app.Model().程序终结列表.Cell(0, 1), "b");
}

// The list commands alone: whatever order a sort gave the rows, they act on the rule of the
// selected row.
TEST(SortedListCommands, CommandsActOnTheRuleOfTheSelectedRowWhereverTheSortPutIt) {
  fakes::RuleListsRig rig;
  RuleStore& store = rig.store;
  StoreRulesWithHits(store);
  rig.reloads.LoadPopupRules();
  rig.reloads.LoadProcessRules();
  const auto titles = [](const TableModel& table) {
    std::vector<std::string> shown;
    for (std::size_t row = 0; row < table.RowCount(); ++row) shown.push_back(table.Cell(row, 1));
    return shown;
  };

  // Ascending by count puts 乙 in row 2, while in stored order row 2 would be 丙.
  rig.popupList.SortBy(kPopupHitCountColumn);  // 甲, 丙, 乙
  rig.popupList.Select(2);                     // 乙
  rig.popup.commands.LocateSource();
  // The logged path is 乙's source, so the command found the rule through the row's source and not
  // through its row number.
  EXPECT_TRUE(rig.log.text.ends_with("     弹窗拦截定位文件 C:\\b\\b.exe")) << rig.log.text;
  rig.popup.commands.DeleteRule();
  EXPECT_EQ(titles(rig.popupList), (std::vector<std::string>{"甲", "丙"}));
  std::vector<std::string> stored;
  const std::vector<PopupRule> left = store.LoadPopupRules().value();
  for (const PopupRule& rule : left) stored.push_back(*rule.title);
  // The rule left out of the store is 乙; deleting the third stored rule would have removed 丙
  // instead.
  EXPECT_EQ(stored, (std::vector<std::string>{"甲", "丙"})) << "the selected rule went, not the third stored";

  rig.processList.SortBy(kProcessHitCountColumn);
  // The second click makes it descending, so row 0 is 编辑器 and the logged path must be its file.
  rig.processList.SortBy(kProcessHitCountColumn);  // 编辑器, 主程序
  rig.processList.Select(0);
  rig.process.commands.LocateRuleFile();
  EXPECT_TRUE(rig.log.text.ends_with("C:\\e\\editor.exe")) << rig.log.text;
}

}  // namespace
}  // namespace vantrel
