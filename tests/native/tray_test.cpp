#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/tray.h"
#include "fakes/app_switches.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fakes/test_folder.h"
#include "platform/sweep_grid.h"
#include "platform/utf8_path.h"

namespace vantrel {
namespace {

TEST(SweepGrid, EverySecondPixelRowByRow) {
  const std::vector<ScreenPoint> points = SweepGrid(10, 6);
  ASSERT_EQ(points.size(), 15u);
  std::vector<std::pair<long, long>> got;
  for (const ScreenPoint& p : points) got.emplace_back(p.x, p.y);
  const std::vector<std::pair<long, long>> expected = {{2, 2},  {4, 2}, {6, 2}, {8, 2},  {10, 2},
                                                       {2, 4},  {4, 4}, {6, 4}, {8, 4},  {10, 4},
                                                       {2, 6},  {4, 6}, {6, 6}, {8, 6},  {10, 6}};
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(SweepGrid(200, 1).empty()) << "1 pixel high";
  EXPECT_TRUE(SweepGrid(1, 40).empty());
  EXPECT_EQ(SweepGrid(3, 3).size(), 1u);
  EXPECT_EQ(SweepGrid(200, 40).size(), 2000u);
}

class TrayTest : public ::testing::Test {
 protected:
  fakes::TrayRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  Tray& tray = rig.tray;
};

// The tray with the monitors and status panel it follows, as the main window wires them.
class TrayWiringTest : public ::testing::Test {
 protected:
  fakes::FakeDesktop desktop;
  App app{desktop.Ports()};
};

// The per-second check asks only for the taskbar's owner: while it stays the same, no
// process list, no walk of the desktop, no window look-up, and the icon is left alone.
TEST_F(TrayTest, TheSecondlyCheckListsNoProcessesWhileTheTaskbarOwnerStays) {
  desktop.notificationArea.shellProcessId = 4242;
  for (int i = 0; i < 5; ++i) desktop.processes.Start("explorer.exe");
  tray.RefreshIcon();
  ASSERT_EQ(desktop.trayIcon.events, (std::vector<std::string>{"remove", "add"}));
  desktop.processes.snapshots = 0;
  for (int second = 0; second < 60; ++second) tray.RefreshIcon();
  EXPECT_EQ(desktop.processes.snapshots, 0);
  EXPECT_EQ(desktop.windows.walks, 0);
  EXPECT_EQ(desktop.windows.lookups, 0);
  EXPECT_EQ(desktop.trayIcon.events.size(), 2u);

  desktop.notificationArea.shellProcessId = 5000;  // the shell restarted
  tray.RefreshIcon();
  EXPECT_EQ(desktop.trayIcon.events.size(), 4u) << "a new owner puts the icon back";
  EXPECT_EQ(desktop.processes.snapshots, 0);
}

TEST_F(TrayTest, RefreshAddsTheIconOnlyWhenTheShellChanged) {
  desktop.notificationArea.toolbar = ClientSize{10, 6};
  tray.RefreshIcon();  // start-up: no shell seen yet, even with none running
  EXPECT_EQ(desktop.trayIcon.events, (std::vector<std::string>{"remove", "add"}));
  EXPECT_EQ(desktop.notificationArea.moves.size(), 15u);

  tray.RefreshIcon();
  EXPECT_EQ(desktop.trayIcon.events.size(), 2u) << "same shell (none running, id 0): nothing";
  EXPECT_EQ(desktop.notificationArea.moves.size(), 15u) << "and no sweep";

  desktop.processes.Start("explorer.exe");  // a file browser: not the shell
  desktop.notificationArea.shellProcessId = 4242;  // the taskbar's owner
  tray.RefreshIcon();
  EXPECT_EQ(desktop.trayIcon.events.size(), 4u);
  EXPECT_TRUE(desktop.trayIcon.present);
  EXPECT_EQ(desktop.notificationArea.moves.size(), 30u);

  tray.RefreshIcon();
  EXPECT_EQ(desktop.trayIcon.events.size(), 4u) << "the taskbar's owner is the shell kept";
}

TEST_F(TrayTest, AFileBrowserNamedExplorerIsNotTheShell) {
  desktop.notificationArea.shellProcessId = 4242;
  tray.RefreshIcon();
  const std::size_t before = desktop.trayIcon.events.size();
  desktop.processes.Start("explorer.exe");  // opened and closed by the user
  tray.RefreshIcon();
  desktop.processes.running.clear();
  tray.RefreshIcon();
  EXPECT_EQ(desktop.trayIcon.events.size(), before) << "no re-add for a file browser";
}

TEST_F(TrayTest, TheTaskbarCreatedBroadcastPutsTheIconBackAtOnce) {
  desktop.notificationArea.shellProcessId = 4242;
  tray.RefreshIcon();
  desktop.trayIcon.present = false;  // the shell restarted and lost it; same owner id
  tray.OnTaskbarCreated();
  EXPECT_TRUE(desktop.trayIcon.present);
  EXPECT_EQ(desktop.trayIcon.events, (std::vector<std::string>{"remove", "add", "remove", "add"}));
}

TEST_F(TrayTest, AShellThatRefusesTheIconIsTriedAgainOnTheNextTick) {
  desktop.notificationArea.shellProcessId = 4242;
  desktop.trayIcon.shellAccepts = false;  // just started, its tray not ready yet
  tray.RefreshIcon();
  EXPECT_FALSE(desktop.trayIcon.present);
  desktop.trayIcon.shellAccepts = true;
  tray.RefreshIcon();
  EXPECT_TRUE(desktop.trayIcon.present) << "the refused shell was not kept: the same id is tried again";
  tray.RefreshIcon();
  EXPECT_EQ(desktop.trayIcon.events, (std::vector<std::string>{"remove", "add", "remove", "add"}));
}

TEST_F(TrayTest, ShellWithoutTheToolbarChainGetsNoSweep) {
  tray.RefreshIcon();
  EXPECT_TRUE(desktop.trayIcon.present);
  EXPECT_TRUE(desktop.notificationArea.moves.empty());
}

TEST_F(TrayTest, ClicksShowTheWindowCentredAndTheRightClickOpensTheMenu) {
  desktop.view.visible = 0;
  tray.HandleEvent(TrayEvent::LeftClick);
  tray.HandleEvent(TrayEvent::DoubleClick);
  EXPECT_EQ(desktop.view.centred, 2);
  EXPECT_EQ(desktop.view.visible, 1);
  // Other callback messages never become a TrayEvent: the Win32 side converts only these
  // three where the message arrives. Neither click opened the menu.
  EXPECT_EQ(desktop.view.centred, 2);
  EXPECT_TRUE(desktop.menus.shown.empty());

  tray.HandleEvent(TrayEvent::RightClick);
  ASSERT_EQ(desktop.menus.shown.size(), 1u);
  std::vector<std::string> texts;
  for (const MenuItem& item : desktop.menus.shown[0]) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"显示主窗口", "", "拦截弹窗-添加", "残留进程-添加", "", "暂停拦截-弹窗",
                                             "继续拦截-弹窗", "恢复隐藏窗口", "", "暂停监控-进程", "继续监控-进程", "",
                                             "退出Vantrel"}));
  EXPECT_EQ(desktop.menus.placements[0], MenuPlacement::TrayStyle);
}

TEST_F(TrayTest, MenuItemsPauseResumeAndExit) {
  desktop.menus.choices = {5, 6, 9, 10, 12};
  for (int menu = 0; menu < 4; ++menu) tray.HandleEvent(TrayEvent::RightClick);
  EXPECT_EQ(rig.switches.calls, (std::vector<std::string>{"PauseInterception", "ResumeInterception",
                                                          "PauseProcessMonitoring", "ResumeProcessMonitoring"}));
  EXPECT_FALSE(desktop.self.exited);
  rig.closeToTray = true;
  desktop.trayIcon.present = true;
  EXPECT_THROW(tray.HandleEvent(TrayEvent::RightClick), fakes::ProcessEnded);
  EXPECT_TRUE(desktop.self.exited) << "exit ignores the close-to-tray setting";
  EXPECT_FALSE(desktop.trayIcon.present) << "the icon is taken out first";
}

// Positions in the tray menu of the four monitor items.
constexpr int kPauseInterceptionItem = 5, kResumeInterceptionItem = 6, kPauseMonitoringItem = 9,
              kResumeMonitoringItem = 10;

std::vector<bool> MonitorItemsEnabled(const std::vector<MenuItem>& menu) {
  return {menu.at(kPauseInterceptionItem).enabled, menu.at(kResumeInterceptionItem).enabled,
          menu.at(kPauseMonitoringItem).enabled, menu.at(kResumeMonitoringItem).enabled};
}

// The item that would change nothing is greyed; every other item stays enabled.
TEST_F(TrayTest, TheMenuGreysTheItemThatWouldDoNothing) {
  struct Case {
    const char* name;
    InterceptionState popups;
    MonitoringState processes;
    std::vector<bool> enabled;  // pause/resume interception, pause/resume monitoring
  } cases[] = {
      {"before start-up switched anything", InterceptionState::kUnset, MonitoringState::kUnset,
       {true, true, true, true}},
      {"both running", InterceptionState::kIntercepting, MonitoringState::kMonitoring, {true, false, true, false}},
      {"both stopped", InterceptionState::kStopped, MonitoringState::kNotMonitoring, {false, true, false, true}},
      {"interception paused, monitoring resumed", InterceptionState::kStopped, MonitoringState::kMonitoring,
       {false, true, true, false}},
  };
  for (const Case& c : cases) {
    fakes::TrayRig r;
    fakes::FakeDesktop& d = r.desktop;
    r.popupState = c.popups;
    r.processState = c.processes;
    r.tray.HandleEvent(TrayEvent::RightClick);
    ASSERT_EQ(d.menus.shown.size(), 1u) << c.name;
    const std::vector<MenuItem>& menu = d.menus.shown[0];
    EXPECT_EQ(MonitorItemsEnabled(menu), c.enabled) << c.name;
    for (std::size_t i = 0; i < menu.size(); ++i) {
      const int at = static_cast<int>(i);
      if (at == kPauseInterceptionItem || at == kResumeInterceptionItem || at == kPauseMonitoringItem ||
          at == kResumeMonitoringItem)
        continue;
      EXPECT_TRUE(menu[i].enabled) << c.name << ": item " << i;
    }
  }
}

TEST_F(TrayTest, AGreyedItemChosenDoesNothing) {
  rig.popupState = InterceptionState::kStopped;
  desktop.menus.choices = {kPauseInterceptionItem};
  tray.HandleEvent(TrayEvent::RightClick);
  EXPECT_TRUE(rig.switches.calls.empty()) << "no second \"弹窗拦截 关闭\"";
}

TEST_F(TrayTest, TheFirstItemShowsTheMainWindowInFront) {
  desktop.view.visible = 0;
  desktop.menus.choices = {0};
  tray.HandleEvent(TrayEvent::RightClick);
  EXPECT_EQ(desktop.view.visible, 1);
  EXPECT_EQ(desktop.view.centred, 1) << "where a click on the icon shows it";
  EXPECT_EQ(desktop.view.inFront, 1);
}

TEST(TrayTipText, SaysWhatEachMonitorDoes) {
  struct Case {
    InterceptionState popups;
    MonitoringState processes;
    const char* tip;
  } cases[] = {
      {InterceptionState::kUnset, MonitoringState::kUnset, "Vantrel"},
      {InterceptionState::kIntercepting, MonitoringState::kMonitoring, "Vantrel – 弹窗拦截：拦截中，进程监控：监控中"},
      {InterceptionState::kStopped, MonitoringState::kMonitoring, "Vantrel – 弹窗拦截：未开启，进程监控：监控中"},
      {InterceptionState::kIntercepting, MonitoringState::kNotMonitoring, "Vantrel – 弹窗拦截：拦截中，进程监控：未监控"},
      {InterceptionState::kStopped, MonitoringState::kNotMonitoring, "Vantrel – 弹窗拦截：未开启，进程监控：未监控"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrayTipText(c.popups, c.processes), c.tip);
}

TEST_F(TrayTest, ASweepRunsOncePerShellWhileItKeepsRefusingTheIcon) {
  desktop.notificationArea.toolbar = ClientSize{10, 6};
  desktop.notificationArea.shellProcessId = 4242;
  desktop.trayIcon.shellAccepts = false;
  for (int tick = 0; tick < 5; ++tick) tray.RefreshIcon();
  EXPECT_EQ(desktop.trayIcon.events.size(), 10u) << "the icon is tried again every tick";
  EXPECT_EQ(desktop.notificationArea.moves.size(), 15u) << "the area is swept once";
  desktop.trayIcon.shellAccepts = true;
  tray.RefreshIcon();
  EXPECT_TRUE(desktop.trayIcon.present);
  EXPECT_EQ(desktop.notificationArea.moves.size(), 15u);
  desktop.notificationArea.shellProcessId = 5000;  // a new shell: swept again
  tray.RefreshIcon();
  EXPECT_EQ(desktop.notificationArea.moves.size(), 30u);
  tray.OnTaskbarCreated();  // the same shell's broadcast: the icon goes back, no sweep
  EXPECT_EQ(desktop.notificationArea.moves.size(), 30u);
}

TEST_F(TrayTest, AShellThatStopsAnsweringEndsTheSweep) {
  desktop.notificationArea.toolbar = ClientSize{200, 40};
  desktop.notificationArea.answersLeft = 3;
  tray.RefreshIcon();
  EXPECT_EQ(desktop.notificationArea.moves.size(), 4u) << "three answered, the fourth timed out, no more sent";
  EXPECT_TRUE(desktop.trayIcon.present);
}

TEST_F(TrayTest, CloseHidesUnlessTheFlagIsFalse) {
  struct Case {
    const char* flag;
    bool closes;
  } cases[] = {{"假", true}, {"", false}, {"真", false}, {"否", false}};
  for (const Case& c : cases) {
    fakes::TrayRig r;
    fakes::FakeDesktop& d = r.desktop;
    d.view.visible = 1;
    r.closeToTray = IsOn(c.flag);
    EXPECT_EQ(r.tray.HandleCloseRequest(), c.closes) << c.flag;
    EXPECT_EQ(d.view.visible, c.closes ? 1 : 0) << c.flag;
  }
}

// A program folder on this machine, written with backslashes as the program sees it.
TEST_F(TrayWiringTest, PauseAndResumeFromTheMenuFlipTheGreyedItemAndTheStatusBarFollows) {
  app.Interception().StartInterception();
  fakes::StartLeftoverMonitoring(app, desktop);
  desktop.menus.choices = {kPauseInterceptionItem, -1, kResumeInterceptionItem, -1, kPauseMonitoringItem, -1,
                           kResumeMonitoringItem, -1};
  const auto choose = [&] {
    app.OnTrayEvent(TrayEvent::RightClick);  // the command
    app.OnTrayEvent(TrayEvent::RightClick);  // and the menu afterwards, dismissed
    return MonitorItemsEnabled(desktop.menus.shown.back());
  };
  EXPECT_EQ(choose(), (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(desktop.view.panes[0], "弹窗拦截：未开启");
  EXPECT_EQ(choose(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(desktop.view.panes[0], "弹窗拦截：拦截中");
  EXPECT_EQ(choose(), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(desktop.view.panes[3], "进程监控：未监控");
  EXPECT_EQ(choose(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(desktop.view.panes[3], "进程监控：监控中");
}

TEST_F(TrayWiringTest, TheTipFollowsEveryChangeAndIsInPlaceBeforeTheIconIsAdded) {
  // As start-up does: the monitors are switched before the icon goes in, which then
  // shows their state from the first moment, and again after a shell restart.
  app.Interception().StartInterception();
  fakes::StartLeftoverMonitoring(app, desktop);
  app.OnTimer(TimerId::刷新检测图标);
  desktop.notificationArea.shellProcessId = 5000;
  app.OnTimer(TimerId::刷新检测图标);
  EXPECT_EQ(desktop.trayIcon.addedWithTips, std::vector<std::string>(2, "Vantrel – 弹窗拦截：拦截中，进程监控：监控中"));
  const std::size_t tipsAfterStart = desktop.trayIcon.tips.size();
  app.RefreshStatusPanel();
  EXPECT_EQ(desktop.trayIcon.tips.size(), tipsAfterStart) << "the same text is not sent again";
  app.Interception().PauseInterception();
  EXPECT_EQ(desktop.trayIcon.tips.back(), "Vantrel – 弹窗拦截：未开启，进程监控：监控中");
  desktop.menus.choices = {kPauseMonitoringItem};  // from the tray's menu
  app.OnTrayEvent(TrayEvent::RightClick);
  EXPECT_EQ(desktop.trayIcon.tips.back(), "Vantrel – 弹窗拦截：未开启，进程监控：未监控");
  app.Interception().ResumeInterception();
  desktop.menus.choices = {kResumeMonitoringItem};
  app.OnTrayEvent(TrayEvent::RightClick);
  EXPECT_EQ(desktop.trayIcon.tips.back(), "Vantrel – 弹窗拦截：拦截中，进程监控：监控中");
  EXPECT_EQ(desktop.trayIcon.tips.size(), tipsAfterStart + 4);
}

TEST_F(TrayWiringTest, TheIconIsGreyedWhileEitherMonitorIsStopped) {
  EXPECT_FALSE(desktop.trayIcon.paused) << "before start-up nothing is stopped";
  app.Interception().StartInterception();
  fakes::StartLeftoverMonitoring(app, desktop);
  app.OnTimer(TimerId::刷新检测图标);
  EXPECT_TRUE(desktop.trayIcon.pictures.empty()) << "both running: the program's own picture, never changed";
  desktop.menus.choices = {kPauseInterceptionItem};
  app.OnTrayEvent(TrayEvent::RightClick);
  EXPECT_TRUE(desktop.trayIcon.paused) << "at once, though the status panel waits";
  desktop.menus.choices = {kPauseMonitoringItem};
  app.OnTrayEvent(TrayEvent::RightClick);
  desktop.menus.choices = {kResumeInterceptionItem};
  app.OnTrayEvent(TrayEvent::RightClick);
  EXPECT_TRUE(desktop.trayIcon.paused) << "the leftover monitor is still stopped";
  desktop.menus.choices = {kResumeMonitoringItem};
  app.OnTrayEvent(TrayEvent::RightClick);
  EXPECT_FALSE(desktop.trayIcon.paused);
  app.Interception().StopInterception();  // as the list's menu or the settings stop it
  EXPECT_TRUE(desktop.trayIcon.paused);
  EXPECT_EQ(desktop.trayIcon.pictures, (std::vector<std::string>{"paused", "running", "paused"}))
      << "told only of a change";
}

// The tutorial pages alone, for the program in a folder of the test's.
class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fakes::TestFolder("vantrel-tutorials-");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    desktop.self.executablePath = Backslashed(folder / "Vantrel.exe");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  static std::string Backslashed(const std::filesystem::path& path) {
    std::string text = PathToUtf8(path);
    for (char& c : text) {
      if (c == '/') c = '\\';
    }
    return text;
  }
  void PutPageBeside(const char* name) {
    std::filesystem::create_directories(folder / "tutorials");
    std::ofstream(Utf8Path(PathToUtf8(folder / "tutorials") + "/" + name)) << "<html></html>";
  }
  std::string Beside(const char* name) const { return Backslashed(folder) + "\\tutorials\\" + name; }
  // The program's folder as the main window gives it: with its trailing backslash.
  std::string ProgramFolder() const { return Backslashed(folder) + "\\"; }
  static TutorialPages PagesOver(fakes::FakeDesktop& d) {
    return TutorialPages({.files = d.files, .shell = d.shell, .dialogs = d.dialogs});
  }

  fakes::FakeDesktop desktop;
  TutorialPages pages = PagesOver(desktop);
  std::filesystem::path folder;
};

// The main window's two buttons, each opening its page beside the running program.
class TutorialWiringTest : public TutorialTest {
 protected:
  App app{desktop.Ports()};
};

TEST_F(TutorialWiringTest, PagesBesideTheProgramOpenFromThere) {
  PutPageBeside("拦截弹窗教程.html");
  PutPageBeside("残留进程教程.html");
  desktop.shell.unpackedFolder = "C:\\Temp\\Vantrel\\tutorials\\";
  app.OnTutorialButton(1);
  app.OnTutorialButton(2);
  EXPECT_EQ(desktop.shell.opened,
            (std::vector<std::string>{Beside("拦截弹窗教程.html"), Beside("残留进程教程.html")}));
  EXPECT_EQ(desktop.shell.unpacks, 0) << "nothing written while the pages stand beside the program";
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

TEST_F(TutorialTest, WithoutThePageBesideItTheBuiltInPagesAreWrittenAndOpened) {
  struct Case {
    const char* beside;  // the page already there, or nullptr
    TutorialPage page;
    const char* opened;
  } cases[] = {
      {nullptr, TutorialPage::PopupInterception, "C:\\Temp\\Vantrel\\tutorials\\拦截弹窗教程.html"},
      {nullptr, TutorialPage::LeftoverProcesses, "C:\\Temp\\Vantrel\\tutorials\\残留进程教程.html"},
      // A folder with only the other page (a partial copy) still gives the asked one.
      {"残留进程教程.html", TutorialPage::PopupInterception, "C:\\Temp\\Vantrel\\tutorials\\拦截弹窗教程.html"},
  };
  for (const Case& c : cases) {
    fakes::FakeDesktop d;
    d.shell.unpackedFolder = "C:\\Temp\\Vantrel\\tutorials\\";
    std::filesystem::remove_all(folder / "tutorials");
    if (c.beside) PutPageBeside(c.beside);
    PagesOver(d).Open(ProgramFolder(), c.page);
    EXPECT_EQ(d.shell.unpacks, 1) << c.opened;
    EXPECT_EQ(d.shell.opened, std::vector<std::string>{c.opened});
    EXPECT_TRUE(d.dialogs.events.empty()) << c.opened;
  }
}

TEST_F(TutorialTest, APageTheShellCannotOpenOrThatCannotBeWrittenIsNamedInAMessage) {
  // No browser: the shell's open fails, and the message gives the page's path.
  desktop.shell.opens = false;
  PutPageBeside("拦截弹窗教程.html");
  pages.Open(ProgramFolder(), TutorialPage::PopupInterception);
  desktop.shell.unpackedFolder = "C:\\Temp\\Vantrel\\tutorials\\";
  pages.Open(ProgramFolder(), TutorialPage::LeftoverProcesses);
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{
                "message:无法打开使用教程，请用浏览器打开：\r\n" + Beside("拦截弹窗教程.html"),
                "message:无法打开使用教程，请用浏览器打开：\r\nC:\\Temp\\Vantrel\\tutorials\\残留进程教程.html"}));

  // The built-in pages could not be written either: nothing to open, the message says so.
  fakes::FakeDesktop d;
  PagesOver(d).Open(ProgramFolder(), TutorialPage::LeftoverProcesses);
  EXPECT_TRUE(d.shell.opened.empty());
  EXPECT_EQ(d.dialogs.events,
            std::vector<std::string>{"message:找不到使用教程：\r\n" + Beside("残留进程教程.html")});
}

}  // namespace
}  // namespace vantrel
