/*
 * Tests of the application's start-up and of the small pieces it leans on: where storage goes, how
 * a log line's time reads, the status panel's texts, and the timers and boxes wired to the
 * monitors. StartupTest gives each test a fresh temporary folder and points the FakeDesktop's
 * local data folder at it, so App::RunStartup creates or finds its database beneath that folder.
 * Each test builds an App over the desktop's ports, runs start-up, and reads back what the fakes
 * recorded: dialogs, visibility, the instance mark, relaunches, panes and the log. Some tests
 * plant a database file, good or broken, before start-up to see how stored data is met.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/activity_log.h"
#include "app/status_panel.h"
#include "app/storage_root.h"
#include "app/texts.h"
#include "fakes/app_switches.h"
#include "fakes/fake_desktop.h"
#include "fakes/rule_fixtures.h"
#include "fakes/test_folder.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;

class StartupTest : public ::testing::Test {
 protected:
  // Clears anything already at the test's path before making it, so every test starts from an
  // empty folder whatever an earlier run left there.
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel-startup-");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // Start-up takes its storage root from this folder; the fresh-start test checks that the root
    // comes out as this path with a trailing backslash.
    desktop.files.localAppData = PathToUtf8(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  // Where start-up keeps its database under the storage root; tests use it to check that start-up
  // created the file, or to plant one there before start-up runs.
  fs::path DatabasePath() const { return m_folder / "软件配置" / "Vantrel" / "Orvane数据库.mdb"; }

  // Makes the parent folders first, so a file can be planted before start-up has made any folder.
  void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Reads the whole file as raw bytes, so a test can check that start-up left a file exactly as it
  // was.
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fakes::FakeDesktop desktop;
  fs::path m_folder;
};

// With no database yet, start-up must create one holding both tables, raise no dialog, show the
// window, claim the instance mark and fill all seven panes with initial states and zero counts.
TEST_F(StartupTest, FreshStartCreatesTheDatabaseShowsTheWindowAndMarksTheInstance) {
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_EQ(app.Model().storageRoot, PathToUtf8(m_folder) + "\\");
  ASSERT_TRUE(fs::is_regular_file(DatabasePath()));
  // A separate connection proves the file is a database whose two tables can be selected, not
  // merely a file that exists.
  RuleDatabase check;
  EXPECT_TRUE(check.ConnectDatabase(PathToUtf8(DatabasePath())));
  EXPECT_TRUE(check.Select("select * from 弹窗拦截").has_value());
  EXPECT_TRUE(check.Select("select * from 进程列表").has_value());

  // The tests read visible as 1 for shown, 0 for started hidden, and -1 for a copy that showed
  // nothing at all.
  EXPECT_TRUE(desktop.dialogs.events.empty());
  EXPECT_EQ(desktop.view.visible, 1);
  EXPECT_TRUE(desktop.instance.Exists(text::kInstanceEventName));
  EXPECT_FALSE(desktop.self.exited);
  const std::array<std::string, 7> panes = {"弹窗拦截：拦截中", "弹窗规则：0", "拦截数量：0", "进程监控：监控中",
                                            "程序列表：0", "残留进程：0", "关闭次数：0"};
  EXPECT_EQ(desktop.view.panes, panes);
}

TEST_F(StartupTest, StoredRulesFillBothListsInOrderWithTheirRecordNumbers) {
  // Three parent_path steps from .../软件配置/Vantrel/Orvane数据库.mdb lead back to m_folder, so seed.mdb
  // is made at m_folder/seed.mdb, the path the rename below moves into place.
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(PathToUtf8(DatabasePath().parent_path().parent_path().parent_path() /
                                                          "seed.mdb")));
  fs::create_directories(DatabasePath().parent_path());
  fs::rename(m_folder / "seed.mdb", DatabasePath());
  {
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(PathToUtf8(DatabasePath())));
    // The two inserts get records 1 and 2, and the delete then removes record 1, so one pop-up
    // rule survives: its row's place cell reads "1" while its record column keeps the stored "2".
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement({"广告", "AdWnd", "400 x 300", "关闭", "C:\\a.exe"})));
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement({"", "Other", "0 x 0", "隐藏", ""})));
    ASSERT_TRUE(ExecuteText(db, DeletePopupRuleStatement("1")));
    ASSERT_TRUE(ExecuteText(db, AddProcessRuleStatement({"主窗口", "main.exe", "助手：child.exe", "C:\\main.exe"})));
  }
  App app(desktop.Ports());
  app.RunStartup();

  // Place numbers rows from 1 in list order, whereas the record column carries the database's own
  // number; the two differ whenever earlier records were deleted.
  const TableModel& popups = app.Model().弹窗拦截列表;
  ASSERT_EQ(popups.RowCount(), 1u);
  EXPECT_EQ(popups.Cell(0, 0), "1");
  EXPECT_EQ(popups.Cell(0, 2), "Other");
  EXPECT_EQ(popups.Cell(0, kPopupRecordColumn), "2");
  ASSERT_EQ(app.Model().进程列表.RowCount(), 1u);
  EXPECT_EQ(app.Model().进程列表.Cell(0, 3), "助手：child.exe");
  // Panes 1 and 4 hold the two rule counts, in the order the fresh-start test spells out.
  EXPECT_EQ(desktop.view.panes[1], "弹窗规则：1");
  EXPECT_EQ(desktop.view.panes[4], "程序列表：1");
}

// A file that is not a database must give exactly one warning and leave both lists empty; the file
// is compared byte for byte, so start-up must not replace or repair it, and start-up still goes on
// to show the window.
TEST_F(StartupTest, GarbageDatabaseReportsTheConnectionFailureAndIsLeftAsItWas) {
  const std::string garbage = "this is not a database at all\x01\x02\x03";
  WriteFile(DatabasePath(), garbage);
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"warning:数据库连接失败"});
  EXPECT_EQ(app.Model().弹窗拦截列表.RowCount(), 0u);
  EXPECT_EQ(app.Model().进程列表.RowCount(), 0u);
  EXPECT_EQ(ReadFile(DatabasePath()), garbage);
  EXPECT_EQ(desktop.view.visible, 1) << "start-up goes on after the message";
}

// A real database file that lacks the program's tables must get the same warning as garbage, stay
// byte for byte as it was, gain no sibling file in its folder, and bring no log line containing
// 接管.
TEST_F(StartupTest, JetFileWithoutOurTablesIsLeftAsItWasAndReportsTheConnectionFailure) {
  const fs::path fixture = fs::path(VANTREL_FIXTURES_DIR) / "jet4" / "testUnicodeCompV2003.mdb";
  ASSERT_TRUE(fs::exists(fixture)) << "Jet 4 fixture missing: " << fixture;
  const std::string original = ReadFile(fixture);
  WriteFile(DatabasePath(), original);
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"warning:数据库连接失败"});
  EXPECT_EQ(ReadFile(DatabasePath()), original);
  // Exactly one entry in the folder: the planted file, with no new database and no copy beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(DatabasePath().parent_path()), fs::directory_iterator()), 1)
      << "no new database and no copy beside it";
  EXPECT_EQ(desktop.view.log.find("接管"), std::string::npos);
}

// The local data folder is set two levels below a folder that does not exist, so start-up must
// report the creation failure, leave the connection closed and show a zero rule count.
TEST_F(StartupTest, UnwritableStorageReportsTheCreationFailureAndMakesNoConnection) {
  desktop.files.localAppData = PathToUtf8(m_folder / "missing" / "deeper");
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"warning:创建数据库失败"});
  EXPECT_FALSE(app.Model().数据库连接1.IsOpen());
  EXPECT_EQ(desktop.view.panes[1], "弹窗规则：0");
}

// Each command line gets a fresh desktop; the first has its argument glued straight onto the
// quoted path, so any text after the path counts as an argument.
TEST_F(StartupTest, AnyArgumentStartsHidden) {
  for (const char* commandLine : {R"("C:\V\Vantrel.exe"-kqx)", R"("C:\V\Vantrel.exe" anything)"}) {
    fakes::FakeDesktop hidden;
    hidden.files.localAppData = PathToUtf8(m_folder);
    hidden.self.commandLine = commandLine;
    App app(hidden.Ports());
    app.RunStartup();
    EXPECT_EQ(hidden.view.visible, 0) << commandLine;
  }
}

// The instance mark already exists, so this copy must exit before showing anything or raising a
// dialog, and before it sets the hook even though 预先拦截 is on.
TEST_F(StartupTest, SecondInstanceEndsWithoutShowingAnything) {
  desktop.instance.names.insert(text::kInstanceEventName);
  // The hook's rules are shared by the desktop's programs: only the running copy sets it.
  desktop.settingsFile.files[PathToUtf8(m_folder) + "\\软件配置\\Vantrel\\配置文本.ini"]["预先拦截"] = "真";
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_TRUE(desktop.holdBack.requests.empty());
  EXPECT_TRUE(desktop.self.exited);
  EXPECT_EQ(desktop.view.visible, -1);
  EXPECT_TRUE(desktop.dialogs.events.empty());
  // The database file exists, which shows that storage set-up runs before the instance check.
  EXPECT_TRUE(fs::exists(DatabasePath())) << "steps before the guard have run";
}

// With 预先拦截 set to 真 in the settings file, the single running copy sends exactly one "on" request
// and ticks the matching box.
TEST_F(StartupTest, TheRunningCopySetsTheHookWhenItsSettingIsOn) {
  desktop.settingsFile.files[PathToUtf8(m_folder) + "\\软件配置\\Vantrel\\配置文本.ini"]["预先拦截"] = "真";
  App app(desktop.Ports());
  app.RunStartup();
  EXPECT_EQ(desktop.holdBack.requests, std::vector<std::string>{"on"});
  EXPECT_TRUE(desktop.view.IsChecked(CheckBoxId::预先拦截_选择框));
}

// A second start asks the running instance for its window when started without arguments
// (a shortcut, a double-click), whether that window is hidden or not, and waits for
// nothing; with an argument (the autostart's -kqx) it looks for a visible window only, as
// before, and shows nothing of a hidden one.
TEST_F(StartupTest, ASecondStartWithoutArgumentsAsksTheRunningInstanceToShowItsWindow) {
  // One row per way of being started a second time; requests is how many show requests go to the
  // running instance, and searched says whether a search ran.
  struct Case {
    const char* name;
    const char* commandLine;
    bool runningHasMainWindow;
    int requests;
    bool searched;  // looked for a visible window of the running process, up to its limit
  } cases[] = {
      {"no arguments", R"("C:\V\Vantrel.exe")", true, 1, false},
      {"no arguments, quoted path with a blank after it", R"("C:\V\Vantrel.exe" )", true, 1, false},
      {"an argument: quiet, as from autostart", R"("C:\V\Vantrel.exe" -kqx)", true, 0, true},
      {"no main window to ask: the search as before", R"("C:\V\Vantrel.exe")", false, 1, true},
  };
  // Each case uses a new desktop: this copy is the first Vantrel.exe process and the running
  // instance is the second, with the instance mark already present.
  for (const Case& c : cases) {
    fakes::FakeDesktop d;
    d.files.localAppData = PathToUtf8(m_folder);
    d.self.commandLine = c.commandLine;
    d.self.executablePath = "C:\\V\\Vantrel.exe";
    d.self.processId = d.processes.Start("Vantrel.exe");
    d.processes.Start("Vantrel.exe");  // the running instance, hidden in the tray: no visible window
    d.instance.names.insert(text::kInstanceEventName);
    d.instance.runningMainWindow = c.runningHasMainWindow;
    App app(d.Ports());
    app.RunStartup();
    EXPECT_TRUE(d.self.exited) << c.name;
    EXPECT_EQ(d.view.visible, -1) << c.name << ": this copy shows nothing of its own";
    EXPECT_EQ(d.instance.showRequests, c.requests) << c.name;
    // A search shows up as the fake clock having advanced by at least 1500 ticks; a case that only
    // asks the running instance stays below that.
    EXPECT_EQ(d.clock.ticks >= 1500, c.searched) << c.name << ": waited " << d.clock.ticks << " ms";
    EXPECT_TRUE(d.dialogs.events.empty()) << c.name;
  }
}

// Started hidden through -kqx, the window must become visible and come to the front once the show
// request arrives.
TEST_F(StartupTest, TheRunningInstanceAskedToShowBringsItsWindowToTheFront) {
  desktop.self.commandLine = R"("C:\V\Vantrel.exe" -kqx)";
  App app(desktop.Ports());
  app.RunStartup();
  ASSERT_EQ(desktop.view.visible, 0) << "started hidden";
  app.OnShowRequest();
  EXPECT_EQ(desktop.view.visible, 1);
  EXPECT_EQ(desktop.view.inFront, 1);
}

// Strong interception without administrator rights must relaunch once and exit before claiming the
// instance mark or creating the database, so the elevated copy does both itself.
TEST_F(StartupTest, StrongInterceptionWithoutRightsRelaunchesElevatedAndEnds) {
  desktop.view.SetChecked(CheckBoxId::强力拦截_选择框, true);
  desktop.self.admin = false;
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_EQ(desktop.self.relaunches, 1);
  EXPECT_TRUE(desktop.self.exited);
  EXPECT_EQ(desktop.view.visible, 0);
  EXPECT_FALSE(desktop.instance.Exists(text::kInstanceEventName)) << "the elevated copy creates the mark";
  EXPECT_FALSE(fs::exists(DatabasePath()));
}

// When the relaunch is not accepted, start-up carries on unelevated: one message dialog, the rest
// of start-up runs, and the refusal is logged exactly once, which the second find from just past
// the first match checks.
TEST_F(StartupTest, ARefusedElevationRunsOnWithoutItAndSaysSoOnce) {
  desktop.view.SetChecked(CheckBoxId::强力拦截_选择框, true);
  desktop.self.admin = false;
  desktop.self.relaunchAccepted = false;  // the prompt answered No, or no administrator to ask
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_EQ(desktop.self.relaunches, 1);
  EXPECT_FALSE(desktop.self.exited);
  EXPECT_EQ(desktop.view.visible, 1) << "the rest of start-up ran";
  EXPECT_TRUE(desktop.instance.Exists(text::kInstanceEventName));
  EXPECT_TRUE(fs::exists(DatabasePath()));
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{std::string("message:") + text::kElevationRefused});
  const std::string& log = desktop.view.log;
  const std::size_t line = log.find(text::kLogElevationRefused);
  EXPECT_NE(line, std::string::npos);
  EXPECT_EQ(log.find(text::kLogElevationRefused, line + 1), std::string::npos) << "once";
}

// Folders Vantrel makes are its user's alone; ones already there are left as they are. Either
// way the folder in use is recorded for the uninstaller.
TEST_F(StartupTest, TheFoldersItMakesArePrivateAndTheOneInUseIsRecorded) {
  {
    App app(desktop.Ports());
    app.RunStartup();
  }
  const std::string outer = desktop.files.localAppData + "\\软件配置";
  const std::string inner = outer + "\\Vantrel";
  // Only the folders start-up itself made are made private; the second start below makes none
  // private but still records the same inner folder.
  EXPECT_EQ(desktop.files.privateFolders, (std::set<std::string>{outer, inner}));
  EXPECT_EQ(desktop.settingsFile.recordedFolder, inner);

  fakes::FakeDesktop again;
  again.files.localAppData = desktop.files.localAppData;
  App app(again.Ports());
  app.RunStartup();
  EXPECT_TRUE(again.files.privateFolders.empty()) << "a folder already there is not touched";
  EXPECT_EQ(again.settingsFile.recordedFolder, inner);
}

// When the folders cannot be made, recordedFolder stays empty: nothing is recorded for a folder
// that does not exist.
TEST_F(StartupTest, AFolderThatCannotBeMadeIsNotRecorded) {
  desktop.files.localAppData = PathToUtf8(m_folder / "missing" / "deeper");
  App app(desktop.Ports());
  app.RunStartup();
  EXPECT_TRUE(desktop.settingsFile.recordedFolder.empty());
}

// Installed for one user or portable: any program of the user could replace the .exe or its
// library, so the program never asks for an elevated copy of itself, whatever the setting.
TEST_F(StartupTest, StrongInterceptionInACopyAUserCanChangeRunsOnWithoutElevation) {
  desktop.view.SetChecked(CheckBoxId::强力拦截_选择框, true);
  desktop.self.admin = false;
  desktop.self.protectedFolder = false;
  App app(desktop.Ports());
  app.RunStartup();

  EXPECT_EQ(desktop.self.relaunches, 0);
  EXPECT_FALSE(desktop.self.exited);
  EXPECT_EQ(desktop.view.visible, 1) << "the rest of start-up ran";
  EXPECT_TRUE(desktop.instance.Exists(text::kInstanceEventName));
  EXPECT_TRUE(fs::exists(DatabasePath()));
  EXPECT_TRUE(desktop.dialogs.events.empty()) << "a start, perhaps from autostart, asks nothing";
  EXPECT_NE(desktop.view.log.find(text::kLogStrongNeedsAllUsers), std::string::npos) << desktop.view.log;
  EXPECT_TRUE(desktop.view.IsChecked(CheckBoxId::强力拦截_选择框)) << "the setting holds for an installation for all users";
}

// existing, denied and failing set how the fake instance answers the claim; runs is whether
// start-up goes on and shows the window.
struct InstanceCase {
  const char* name;
  bool existing, denied, failing;
  bool runs;
};

// Whatever the case, claims must be exactly 1: the decision is made by the claim itself, with no
// separate existence test before it.
TEST_F(StartupTest, TheInstanceEventDecidesInOneStep) {
  const InstanceCase cases[] = {
      {"no other instance", false, false, false, true},
      {"the event exists", true, false, false, false},
      {"it exists at another integrity level and cannot be opened", false, true, false, false},
      {"no event can be made for another reason: run unmarked", false, false, true, true},
  };
  for (const InstanceCase& c : cases) {
    fakes::FakeDesktop d;
    d.files.localAppData = PathToUtf8(m_folder);
    if (c.existing) d.instance.names.insert(text::kInstanceEventName);
    if (c.denied) d.instance.denied.insert(text::kInstanceEventName);
    d.instance.failing = c.failing;
    App app(d.Ports());
    app.RunStartup();
    EXPECT_EQ(d.instance.claims, 1) << c.name << ": one call, no test before it";
    EXPECT_EQ(d.self.exited, !c.runs) << c.name;
    EXPECT_EQ(d.view.visible, c.runs ? 1 : -1) << c.name;
  }
}

// With the fake's default rights, the checked box must neither relaunch nor end this copy.
TEST_F(StartupTest, StrongInterceptionWithRightsGoesOn) {
  desktop.view.SetChecked(CheckBoxId::强力拦截_选择框, true);
  App app(desktop.Ports());
  app.RunStartup();
  EXPECT_EQ(desktop.self.relaunches, 0);
  EXPECT_FALSE(desktop.self.exited);
}

struct RootCase {
  std::set<std::string> drives;
  std::string localAppData;
  std::string expected;
};

// The first of D to G present wins; with none of them, the local data folder is used with one
// trailing backslash, whether or not it already ends in one, and C and H never count; with no
// drives and an empty local data folder the table expects "G:\\".
TEST(ChooseStorageRoot, TakesTheFirstDriveThenTheLocalDataFolder) {
  const RootCase cases[] = {
      {{"D", "E", "F", "G"}, "C:\\Users\\u\\AppData\\Local", "D:\\"},
      {{"E", "G"}, "C:\\Users\\u\\AppData\\Local", "E:\\"},
      {{"F"}, "C:\\Users\\u\\AppData\\Local", "F:\\"},
      {{"G"}, "C:\\Users\\u\\AppData\\Local", "G:\\"},
      {{"C", "H"}, "C:\\Users\\u\\AppData\\Local", "C:\\Users\\u\\AppData\\Local\\"},
      {{}, "C:\\Users\\u\\AppData\\Local\\", "C:\\Users\\u\\AppData\\Local\\"},
      {{}, "", "G:\\"},
  };
  for (const RootCase& c : cases) {
    fakes::FakeFileSystem files;
    files.drives = c.drives;
    files.localAppData = c.localAppData;
    EXPECT_EQ(ChooseStorageRoot(files), c.expected);
  }
}

struct DriveKindCase {
  const char* what;
  std::map<char, DriveKind> kinds;  // D to G; a letter left out is no drive
  std::string expected;
};

// Only drives of kind kFixed count; a network, removable, optical, RAM or unknown drive is skipped
// and the search moves to the next letter.
TEST(ChooseStorageRoot, CountsOnlyLocalDisksAmongDToG) {
  const std::string local = "C:\\Users\\u\\AppData\\Local\\";
  const DriveKindCase cases[] = {
      {"a local disk", {{'D', DriveKind::kFixed}}, "D:\\"},
      {"a share on D:", {{'D', DriveKind::kNetwork}, {'E', DriveKind::kFixed}}, "E:\\"},
      {"a USB stick on D:", {{'D', DriveKind::kRemovable}, {'E', DriveKind::kFixed}}, "E:\\"},
      {"a DVD on D:", {{'D', DriveKind::kOptical}, {'F', DriveKind::kFixed}}, "F:\\"},
      {"a RAM disk on D:", {{'D', DriveKind::kRamDisk}, {'G', DriveKind::kFixed}}, "G:\\"},
      {"a drive of unknown kind", {{'D', DriveKind::kUnknown}, {'E', DriveKind::kFixed}}, "E:\\"},
      {"none of D: to G: a local disk",
       {{'D', DriveKind::kNetwork}, {'E', DriveKind::kRemovable}, {'F', DriveKind::kOptical}, {'G', DriveKind::kNetwork}},
       local},
      {"the first local disk wins", {{'E', DriveKind::kFixed}, {'F', DriveKind::kFixed}}, "E:\\"},
  };
  for (const DriveKindCase& c : cases) {
    fakes::FakeFileSystem files;
    for (const auto& [letter, kind] : c.kinds) {
      files.drives.insert(std::string(1, letter));  // each one a folder the file system answers for
      files.driveKinds[letter] = kind;
    }
    files.localAppData = local;
    EXPECT_EQ(ChooseStorageRoot(files), c.expected) << c.what;
  }
  // D is marked fixed but is not among the folders the file system answers for, so it is passed
  // over and E is taken.
  fakes::FakeFileSystem unreadable;
  unreadable.driveKinds['D'] = DriveKind::kFixed;  // a local disk whose root is no folder (unformatted)
  unreadable.drives = {"E"};
  EXPECT_EQ(ChooseStorageRoot(unreadable), "E:\\");
}

// In the 12-hour form hour 15 becomes 03, while hours 0 and 12 both show as 12, with no AM or PM
// marker; the 24-hour form keeps the hour as it is.
TEST(LogTime, TwentyFourAndTwelveHourClocks) {
  struct Case {
    LocalTime time;
    bool clock24;
    const char* expected;
  } cases[] = {
      {{2018, 1, 8, 9, 5, 3}, true, "2018-01-08 09:05:03"},
      {{2018, 1, 8, 15, 4, 5}, true, "2018-01-08 15:04:05"},
      {{2018, 1, 8, 15, 4, 5}, false, "2018-01-08 03:04:05"},
      {{2018, 1, 8, 0, 30, 0}, false, "2018-01-08 12:30:00"},
      {{2018, 1, 8, 12, 0, 0}, false, "2018-01-08 12:00:00"},
      {{2026, 12, 31, 23, 59, 59}, true, "2026-12-31 23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLogTime(c.time, c.clock24), c.expected);
}

// Each entry is CR LF CR LF and a blank, then the time, then the message; the first line takes the
// fake's default time, and the clock is changed between calls, so each entry takes the time and
// hour style current at its own call.
TEST(ActivityLog, AppendsEmptyLineBlankTimeAndMessage) {
  fakes::FakeDesktop desktop;
  App app(desktop.Ports());
  app.AppendLogLine("     监控进程 开启");
  desktop.clock.now = {2018, 1, 8, 15, 4, 5};
  desktop.clock.clock24 = false;
  app.AppendLogLine("     拦截弹窗 未知窗口");
  EXPECT_EQ(desktop.view.log,
            "\r\n\r\n 2018-01-08 09:05:03     监控进程 开启"
            "\r\n\r\n 2018-01-08 03:04:05     拦截弹窗 未知窗口");
}

// The main window's timer reaches the pop-up monitor: its tick runs the pass.
TEST(AppWiring, InterceptionTimerTickRunsThePass) {
  // The window's title and class match the rule and force-close is off, so a single tick must send
  // a plain close to that window's handle.
  fakes::FakeDesktop desktop;
  const WindowHandle w = desktop.windows.Add({0, 1, 1, "Ad", "AdClass", {100, 50, 500, 350}});
  App app(desktop.Ports());
  fakes::SetForceClose(app, desktop, false);
  AppendPopupRow(app.Model(), {"1", "Ad", "AdClass", "0 x 0", "关闭", "", "", "1"});
  app.OnTimer(TimerId::弹窗拦截监控);
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"close " + std::to_string(w)});
}

// ... and the leftover-process monitor: its tick runs the residual pass.
TEST(AppWiring, ProcessTimerTickRunsThePass) {
  fakes::FakeDesktop desktop;
  App app(desktop.Ports());
  // The rule names child.exe after its label, and child.exe is running; once monitoring starts,
  // one tick of the process timer must terminate exactly one process.
  AppendProcessRow(app.Model(), {"1", "窗口", "main.exe", "助手：child.exe", "", "100"});
  desktop.processes.Start("child.exe");
  fakes::StartLeftoverMonitoring(app, desktop);
  app.OnTimer(TimerId::软件进程监控);
  EXPECT_EQ(desktop.processes.terminated.size(), 1u) << "the timer's tick runs the pass";
}

// A click on the force-close box reaches the pop-up monitor before its very next pass.
TEST(AppWiring, ForceCloseBoxAffectsTheVeryNextPass) {
  // The window ignores a plain close, so only the force-close path can remove it.
  fakes::FakeDesktop desktop;
  fakes::FakeWindow stubborn{0, 1, 1, "Ad", "AdClass"};
  stubborn.ignoresClose = true;
  desktop.windows.Add(stubborn);
  App app(desktop.Ports());
  fakes::SetForceClose(app, desktop, false);
  AppendPopupRow(app.Model(), {"1", "Ad", "AdClass", "0 x 0", "关闭", "", "", "1"});
  // Setting the box before the click mirrors the real box, whose state has already changed when
  // the click event arrives.
  desktop.view.SetChecked(CheckBoxId::强制关闭_选择框, true);  // the box toggles itself before the click event
  app.OnCheckBoxClicked(CheckBoxId::强制关闭_选择框);
  app.OnTimer(TimerId::弹窗拦截监控);
  // The pass arms the force-close timer at 1000; after the clock moves on by 1000 and that timer
  // fires, the stubborn window is gone.
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 1000) << "the window awaits its force-close";
  desktop.clock.ticks += 1000;
  app.OnTimer(TimerId::强制关闭);
  EXPECT_TRUE(desktop.windows.windows.empty());
}

// StatusPaneTexts turns the seven values into the seven pane texts in a fixed order: pop-up state,
// pop-up rule count, interception count, monitor state, process rule count, leftover rows and
// close count.
TEST(StatusPanel, PanesShowStatesCountsAndRowCounts) {
  const StatusValues values{.interception = InterceptionState::kIntercepting,
                            .popupRules = 2,
                            .interceptionCount = 3,
                            .monitoring = MonitoringState::kNotMonitoring,
                            .processRules = 0,
                            .residualRows = 1,
                            .closeCount = 0};
  const std::array<std::string, 7> expected = {"弹窗拦截：拦截中", "弹窗规则：2", "拦截数量：3", "进程监控：未监控",
                                               "程序列表：0", "残留进程：1", "关闭次数：0"};
  EXPECT_EQ(StatusPaneTexts(values), expected);
}

// CounterText gives an empty pane for a counter not yet set and otherwise plain decimal digits,
// even for a 20-digit value.
TEST(StatusPanel, CountersShowInDecimalAndNothingBeforeStartUpSetsThem) {
  EXPECT_EQ(CounterText(std::nullopt), "");
  EXPECT_EQ(CounterText(0), "0");
  EXPECT_EQ(CounterText(10), "10");
  EXPECT_EQ(CounterText(42000), "42000");
  EXPECT_EQ(CounterText(18446744073709551615u), "18446744073709551615");
}

}  // namespace
}  // namespace vantrel
