/*
 * Tests the record of windows the pop-up monitor hid: which entries it lists, how single,
 * rule-wide and full restores give windows back, and the bounds on title, program path and entry
 * count. HideBed wraps a PopupMonitorRig with counting and interception started. Each test adds
 * rules and windows, then runs Pass, which advances the simulated clock and runs one interception
 * pass. ReplaceWindow keeps a handle value but swaps the window behind it, to check that entries
 * follow the window and not the number. RestoreMenusTest hands the monitor's record to a Tray, and
 * drives the tray and list menus through scripted choices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tray.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fakes/list_rigs.h"
#include "fakes/rule_fixtures.h"
#include "popup/hidden_windows.h"
#include "popup/popup_monitor.h"

namespace vantrel {
namespace {

using fakes::FakeWindow;

// The ad process is started under this path, so each entry's program and each label's " — ad.exe"
// suffix come from it.
constexpr const char* kAdPath = "C:\\Ads\\ad.exe";

// The pop-up monitor over the simulated desktop, with hide rules and the windows of an
// advertising program.
struct HideBed {
  // Counting and interception are started before any rule or window is added, so the first Pass
  // already acts; m_adProcess owns every window that AddWindow creates.
  HideBed() {
    rig.monitor.StartCounting();
    rig.monitor.StartInterception();
    m_adProcess = desktop.processes.Start("ad.exe", kAdPath);
  }
  // A rule with its own record number (the cell after the source).
  void AddHideRule(const std::string& title, const std::string& className, RecordId record) {
    // Cells: row number (rules.Size()+1, so the first rule is "1"), title, class, "0 x 0", action
    // "隐藏", two empty cells, then the record number that entries and RestoreRule refer to.
    rig.AddRule({std::to_string(rig.rules.Size() + 1), title, className, "0 x 0", "隐藏", "", "",
                 std::to_string(record)});
  }
  // Same cells as AddHideRule, but with the "关闭" action, so a pass closes the match rather than
  // hiding it.
  void AddCloseRule(const std::string& title, const std::string& className, RecordId record) {
    rig.AddRule({std::to_string(rig.rules.Size() + 1), title, className, "0 x 0", "关闭", "", "",
                 std::to_string(record)});
  }
  WindowHandle AddWindow(const std::string& title, const std::string& className) {
    return desktop.windows.Add(FakeWindow{0, m_adProcess, 1, title, className});
  }
  // The window's kind put on top of the desktop, as a new window opens.
  WindowHandle AddWindowOnTop(const std::string& title, const std::string& className) {
    // AddWindow appends at the back; the rotate then moves that last window to the front, where
    // the passes take it as topmost. Example: windows [a, b] plus c become [c, a, b].
    const WindowHandle window = AddWindow(title, className);
    std::rotate(desktop.windows.windows.begin(), desktop.windows.windows.end() - 1, desktop.windows.windows.end());
    return window;
  }
  // One tick of the timer, a period after the one before.
  void Pass() {
    // Each pass comes 2000 ticks after the one before, so timed checks see a full period between
    // passes.
    desktop.clock.ticks += 2000;
    rig.monitor.RunInterceptionPass();
  }
  bool Visible(WindowHandle window) const { return desktop.windows.IsVisible(window); }
  // Handles in List()'s own order, which the tests expect to be newest first.
  std::vector<WindowHandle> Listed() {
    std::vector<WindowHandle> handles;
    for (const HiddenWindow& entry : hidden.List()) handles.push_back(entry.window);
    return handles;
  }
  // Counts only "hide <handle>" actions, so a test can prove a window was hidden exactly once over
  // many passes.
  int Hides(WindowHandle window) const {
    return static_cast<int>(std::count(desktop.windows.actions.begin(), desktop.windows.actions.end(),
                                       "hide " + std::to_string(window)));
  }
  // The window under `window`'s handle replaced by another, as Windows may hand a freed
  // handle value to a new window.
  void ReplaceWindow(WindowHandle window, std::uint32_t processId, const std::string& className,
                     bool visible = true) {
    // The window is copied before Remove, because the copy is what goes back; it is appended last,
    // under the same handle value but with another owner, class or visibility.
    FakeWindow replaced = *desktop.windows.Get(window);
    desktop.windows.Remove(window);
    replaced.processId = processId;
    replaced.className = className;
    replaced.visible = visible;
    desktop.windows.windows.push_back(replaced);
  }

  fakes::PopupMonitorRig rig;
  // These references are bound in declaration order, after rig, so they always point into the rig
  // built just above.
  fakes::FakeDesktop& desktop = rig.desktop;
  HiddenWindows& hidden = rig.monitor.Hidden();
  std::uint32_t m_adProcess = 0;
};

// Tests that loop over cases build their own HideBed t for each case, so no case sees another's
// rules, windows or record.
class HiddenWindowsTest : public ::testing::Test, protected HideBed {};

TEST_F(HiddenWindowsTest, TheRestoreListDropsWindowsThatDied) {
  struct Case {
    const char* name;
    void (*change)(HideBed&, WindowHandle window);
    bool listed;
  } cases[] = {
      {"still there and hidden", [](HideBed&, WindowHandle) {}, true},
      {"closed", [](HideBed& t, WindowHandle w) { t.desktop.windows.Remove(w); }, false},
      // Hidden as well, as the one before it: only who owns it tells them apart.
      {"its handle now another program's hidden window",
       [](HideBed& t, WindowHandle w) { t.ReplaceWindow(w, t.desktop.processes.Start("b.exe"), "AdWnd", false); },
       false},
      {"its handle now a hidden window of another class",
       [](HideBed& t, WindowHandle w) { t.ReplaceWindow(w, t.m_adProcess, "OtherWnd", false); }, false},
  };
  // Two rules each hide one window in the same pass; "Other" is hidden after "Ad", so it comes
  // first. Only ad's handle is then changed.
  for (const Case& c : cases) {
    HideBed t;
    t.AddHideRule("Ad", "AdWnd", 7);
    t.AddHideRule("Other", "AdWnd", 8);
    const WindowHandle ad = t.AddWindow("Ad", "AdWnd");
    const WindowHandle other = t.AddWindow("Other", "AdWnd");
    t.Pass();
    ASSERT_EQ(t.Listed(), (std::vector<WindowHandle>{other, ad})) << c.name << ": newest first";
    c.change(t, ad);
    const std::vector<WindowHandle> expected =
        c.listed ? std::vector<WindowHandle>{other, ad} : std::vector<WindowHandle>{other};
    // Reading again shows that an entry dropped on a mismatch does not come back, although a
    // window exists under the handle.
    EXPECT_EQ(t.Listed(), expected) << c.name;
    // Forgotten for good: the handle's new window is no window any rule hid.
    EXPECT_EQ(t.Listed(), expected) << c.name << ", read again";
  }
}

// Hidden in separate passes, so "乙" is newer and comes first; each entry carries its own rule's
// record number.
TEST_F(HiddenWindowsTest, EachEntryNamesTheWindowItsRuleAndProgramNewestFirst) {
  AddHideRule("甲", "AdWnd", 11);
  AddHideRule("乙", "AdWnd", 12);
  const WindowHandle first = AddWindow("甲", "AdWnd");
  Pass();
  const WindowHandle second = AddWindow("乙", "AdWnd");
  Pass();
  const std::vector<HiddenWindow> list = hidden.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].window, second);
  EXPECT_EQ(list[0].rule, 12);
  EXPECT_EQ(list[0].title, "乙");
  EXPECT_EQ(list[0].program, kAdPath);
  EXPECT_EQ(list[1].window, first);
  EXPECT_EQ(list[1].rule, 11);
  // The title as the window has it now, not as it was when hidden.
  desktop.windows.windows.front().title = "甲（新）";
  EXPECT_EQ(hidden.List()[1].title, "甲（新）");
}

// A program may give its windows titles of any length and live under a path of any length:
// what the record keeps of each is bounded, and still enough for the menu's label.
TEST_F(HiddenWindowsTest, EachEntryKeepsABoundedTitleAndProgram) {
  std::string longTitle;
  // 20000 repeats give 40000 characters of 3 UTF-8 bytes each; the expected cut of 3 *
  // kHiddenTitleCharactersKept bytes therefore ends on a whole character.
  for (int i = 0; i < 20000; ++i) longTitle += "广告";
  const std::string folder = "C:\\" + std::string(3000, 'd') + "\\";
  const std::uint32_t deep = desktop.processes.Start("deep.exe", folder + "deep.exe");
  // An empty title cell makes the rule match any title of class AdWnd; record 7.
  rig.AddRule({"1", "", "AdWnd", "0 x 0", "隐藏", "", "", "7"});
  const WindowHandle ad = desktop.windows.Add(FakeWindow{0, deep, 1, longTitle, "AdWnd"});
  Pass();
  const std::vector<HiddenWindow> list = hidden.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].window, ad);
  EXPECT_EQ(list[0].title, longTitle.substr(0, 3 * kHiddenTitleCharactersKept)) << "whole characters, cut";
  EXPECT_EQ(list[0].program, "deep.exe") << "a path that long is kept by its file name";
  const std::string label = HiddenWindowLabel(list[0]);
  // However long the title is, the label ends with the program's file name.
  EXPECT_EQ(label.substr(label.size() - std::string(" — deep.exe").size()), " — deep.exe") << label;
  EXPECT_NE(label.find("…"), std::string::npos) << "the label still says the title was cut: " << label;
}

TEST_F(HiddenWindowsTest, AWindowItsProgramShowedAgainIsNotListedUntilHiddenAgain) {
  AddHideRule("Ad", "AdWnd", 7);
  const WindowHandle ad = AddWindow("Ad", "AdWnd");
  Pass();
  // Paused, so no pass rehides it while its program makes it visible; List checks visibility as it
  // reads and leaves the entry out. After resuming, one pass hides it and lists it again.
  rig.monitor.PauseInterception();
  desktop.windows.windows.front().visible = true;  // its program shows it again
  EXPECT_TRUE(Listed().empty()) << "nothing to give back: it is visible";
  rig.monitor.ResumeInterception();
  Pass();
  EXPECT_EQ(Listed(), std::vector<WindowHandle>{ad});
}

TEST_F(HiddenWindowsTest, TheListIsCappedNewestFirst) {
  // Five more hidden windows than the menu shows, so both the cap and the order past it are
  // tested.
  const std::size_t hiddenCount = kHiddenWindowsShown + 5;
  std::vector<WindowHandle> windows;
  for (std::size_t i = 0; i < hiddenCount; ++i) {
    AddHideRule("Ad " + std::to_string(i), "AdWnd", static_cast<RecordId>(100 + i));
    windows.push_back(AddWindow("Ad " + std::to_string(i), "AdWnd"));
  }
  Pass();  // the rules act in list order: the last one hid the newest
  const std::vector<HiddenWindow> shown = hidden.List(kHiddenWindowsShown);
  ASSERT_EQ(shown.size(), kHiddenWindowsShown);
  // Newest first: shown[0] is the last window added, and shown[i] is windows[hiddenCount - 1 - i].
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].window, windows[hiddenCount - 1 - i]) << i;
  EXPECT_EQ(hidden.List().size(), hiddenCount) << "the record keeps more than the menu shows";
}

TEST_F(HiddenWindowsTest, TheRecordKeepsABoundedNumber) {
  // Each pass hides only the topmost match, so one window is put on top per pass.
  // kHiddenWindowsKept + 3 are hidden, and the record drops windows[0..2].
  AddHideRule("", "AdWnd", 7);  // any title of the class: the topmost, one window a pass
  std::vector<WindowHandle> windows;
  for (std::size_t i = 0; i < kHiddenWindowsKept + 3; ++i) {
    windows.push_back(AddWindowOnTop("Ad " + std::to_string(i), "AdWnd"));
    Pass();
  }
  const std::vector<WindowHandle> listed = Listed();
  ASSERT_EQ(listed.size(), kHiddenWindowsKept);
  EXPECT_EQ(listed.front(), windows.back());
  EXPECT_EQ(listed.back(), windows[3]) << "the three oldest are forgotten";
}

TEST_F(HiddenWindowsTest, ARestoredWindowStaysVisibleOverSeveralPasses) {
  AddHideRule("Ad", "AdWnd", 7);
  const WindowHandle ad = AddWindow("Ad", "AdWnd");
  Pass();
  ASSERT_FALSE(Visible(ad));
  const std::vector<HiddenWindow> list = hidden.List();
  ASSERT_EQ(list.size(), 1u);
  // Log size before the restore; the restore should add exactly one line, and every later pass
  // none.
  const std::size_t linesBefore = rig.log.messages.size();
  EXPECT_TRUE(hidden.Restore(list[0]));
  EXPECT_TRUE(Visible(ad));
  EXPECT_EQ(desktop.windows.actions.back(), "show " + std::to_string(ad));
  for (int pass = 0; pass < 5; ++pass) {
    Pass();
    // A foreign-window event after each pass checks that event-driven handling also leaves a
    // given-back window alone.
    rig.monitor.OnForeignWindowEvent(ad);  // its program redraws and retitles it
  }
  EXPECT_TRUE(Visible(ad));
  EXPECT_EQ(Hides(ad), 1) << "hidden once, before it was given back";
  EXPECT_EQ(rig.log.messages.size(), linesBefore + 1) << "only the restore's line";
  // Still 1: the single hide before the restore is the only interception counted.
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_TRUE(Listed().empty()) << "given back: no longer listed";
  // The entry no longer matches a hidden window, so Restore returns false and logs nothing.
  EXPECT_FALSE(hidden.Restore(list[0])) << "a second restore of the same entry does nothing";
  EXPECT_EQ(rig.log.messages.size(), linesBefore + 1);
}

// The menu's entries are read as it opens; passes run while it is open, and its window may
// die or its handle go to another window before the user picks it.
TEST_F(HiddenWindowsTest, AnEntryWhoseWindowWasReplacedMeanwhileShowsNothing) {
  AddHideRule("Ad", "AdWnd", 7);
  const WindowHandle ad = AddWindow("Ad", "AdWnd");
  Pass();
  const std::vector<HiddenWindow> offered = hidden.List();
  ASSERT_EQ(offered.size(), 1u);
  // Same handle and class, still hidden, but now owned by b.exe; Restore must refuse it, with no
  // action and no log line.
  ReplaceWindow(ad, desktop.processes.Start("b.exe"), "AdWnd", false);
  const std::size_t actions = desktop.windows.actions.size();
  const std::size_t lines = rig.log.messages.size();
  EXPECT_FALSE(hidden.Restore(offered[0]));
  EXPECT_FALSE(Visible(ad)) << "another program's window is not shown";
  EXPECT_EQ(desktop.windows.actions.size(), actions);
  EXPECT_EQ(rig.log.messages.size(), lines);
}

TEST_F(HiddenWindowsTest, ARecreatedWindowIsHiddenAgain) {
  struct Case {
    const char* name;
    // The restored window goes away and another of its kind comes; gives the new one.
    WindowHandle (*recreate)(HideBed&, WindowHandle restored);
  } cases[] = {
      {"closed and opened again under a new handle",
       [](HideBed& t, WindowHandle w) {
         t.desktop.windows.Remove(w);
         return t.AddWindow("Ad", "AdWnd");
       }},
      {"the same handle value, another process",
       [](HideBed& t, WindowHandle w) {
         t.ReplaceWindow(w, t.desktop.processes.Start("ad.exe", kAdPath), "AdWnd");
         return w;
       }},
  };
  for (const Case& c : cases) {
    HideBed t;
    t.AddHideRule("Ad", "AdWnd", 7);
    const WindowHandle ad = t.AddWindow("Ad", "AdWnd");
    t.Pass();
    ASSERT_TRUE(t.hidden.Restore(t.hidden.List().at(0))) << c.name;
    // One pass between restore and recreation shows that the restore held before the window
    // changed.
    t.Pass();
    ASSERT_TRUE(t.Visible(ad)) << c.name;
    const WindowHandle again = c.recreate(t, ad);
    t.Pass();
    EXPECT_FALSE(t.Visible(again)) << c.name;
    EXPECT_EQ(t.Listed(), std::vector<WindowHandle>{again}) << c.name;
  }
}

TEST_F(HiddenWindowsTest, ARestoredWindowDoesNotShelterTheNextPopupOfItsKind) {
  AddHideRule("Ad", "AdWnd", 7);
  const WindowHandle ad = AddWindow("Ad", "AdWnd");
  Pass();
  ASSERT_TRUE(hidden.Restore(hidden.List().at(0)));
  // Appended below the restored window of the same kind; that the restored one stays visible must
  // not keep the rule from hiding this one.
  const WindowHandle next = AddWindow("Ad", "AdWnd");  // below the restored one
  Pass();
  EXPECT_TRUE(Visible(ad));
  EXPECT_FALSE(Visible(next));
  EXPECT_EQ(Listed(), std::vector<WindowHandle>{next});
}

// Only the rule that hid the window leaves it alone; the user's other rules still apply.
TEST_F(HiddenWindowsTest, OtherRulesStillActOnARestoredWindow) {
  AddHideRule("Ad", "AdWnd", 7);
  const WindowHandle ad = AddWindow("Ad", "AdWnd");
  Pass();
  ASSERT_TRUE(hidden.Restore(hidden.List().at(0)));
  // A close rule added after the restore acts on the window that rule 7 gave back, so the restore
  // spares it only from rule 7.
  AddCloseRule("", "AdWnd", 8);
  Pass();
  EXPECT_EQ(desktop.windows.actions.back(), "close " + std::to_string(ad));
}

TEST_F(HiddenWindowsTest, AHeldBackWindowItsRuleGaveBackIsShownByTheCaller) {
  AddHideRule("Ad", "AdWnd", 7);
  const WindowHandle ad = AddWindow("Ad", "AdWnd");
  Pass();
  ASSERT_TRUE(hidden.Restore(hidden.List().at(0)));
  // Time moves on without a pass, and the window is held back again. Rule 7 gave it back and no
  // other rule claims it, so false tells the hook to show it.
  desktop.clock.ticks += 2000;
  desktop.windows.windows.front().visible = false;  // the hook held it back as it was shown again
  EXPECT_FALSE(rig.monitor.OnHeldBackWindow(ad)) << "no rule takes it: the hook shows it";
}

TEST_F(HiddenWindowsTest, EachRestoreLogsOneLineWithTheWindowsTitle) {
  AddHideRule("今日热点", "AdWnd", 7);
  // Both are hidden in one pass in rule order, so the untitled window is newest and is restored
  // and logged first. An empty title is logged as "未知窗口".
  AddHideRule("", "Untitled", 8);
  AddWindow("今日热点", "AdWnd");
  AddWindow("", "Untitled");
  Pass();
  const std::size_t before = rig.log.messages.size();
  EXPECT_EQ(hidden.RestoreAll(), 2u);
  EXPECT_EQ(std::vector<std::string>(rig.log.messages.begin() + static_cast<std::ptrdiff_t>(before),
                                     rig.log.messages.end()),
            (std::vector<std::string>{"     恢复弹窗 未知窗口", "     恢复弹窗 今日热点"}));
  // The log text gets a blank line and then the simulated clock's timestamp before the newest
  // line.
  EXPECT_TRUE(rig.log.text.ends_with("\r\n\r\n 2018-01-08 09:05:03     恢复弹窗 今日热点"));
}

TEST_F(HiddenWindowsTest, RestoringARuleGivesBackOnlyItsWindows) {
  // Rule 7 matches any AdWnd title: A is hidden in the first pass, B in the second after it is put
  // on top, so RestoreRule(7) returns 2 and leaves Other hidden.
  AddHideRule("", "AdWnd", 7);
  AddHideRule("Other", "OtherWnd", 8);
  const WindowHandle first = AddWindow("A", "AdWnd");
  const WindowHandle other = AddWindow("Other", "OtherWnd");
  Pass();
  const WindowHandle second = AddWindowOnTop("B", "AdWnd");
  Pass();
  ASSERT_FALSE(Visible(second));
  EXPECT_EQ(hidden.RestoreRule(7), 2u);
  EXPECT_TRUE(Visible(first));
  EXPECT_TRUE(Visible(second));
  EXPECT_FALSE(Visible(other));
  EXPECT_EQ(Listed(), std::vector<WindowHandle>{other});
}

TEST(HiddenWindowLabel, ReadsAsTitleAndProgram) {
  // 40 characters plus "X": the label keeps 40 and adds "…". The cases also check that a
  // 40-character title is kept whole, that tabs, CR and LF become spaces, and that an empty title
  // reads "未知窗口". An empty program adds no " — " suffix, and "&" is kept as typed.
  const std::string fortyOne = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十X";
  struct Case {
    std::string title, program, label;
  } cases[] = {
      {"今日热点", "C:\\Ads\\ad.exe", "今日热点 — ad.exe"},
      {"", "C:\\Ads\\ad.exe", "未知窗口 — ad.exe"},
      {"Tab\there\r\n", "", "Tab here  "},
      {fortyOne, "D:\\x\\long.exe", fortyOne.substr(0, fortyOne.size() - 1) + "… — long.exe"},
      {"Exactly forty characters, not one more!!", "", "Exactly forty characters, not one more!!"},
      {"R&D", "", "R&D"},
  };
  for (const Case& c : cases) {
    HiddenWindow entry;
    entry.title = c.title;
    entry.program = c.program;
    EXPECT_EQ(HiddenWindowLabel(entry), c.label) << c.title;
  }
}

// The tray menu and the pop-up list's menu over one monitor's record of hidden windows, as
// the main window hands that record to the tray.
class RestoreMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tray is given the monitor's record before interception starts, so it is set before any
    // pass fills the record.
    tray.SetHiddenWindows(rig.monitor.Hidden());
    rig.monitor.StartCounting();
    rig.monitor.StartInterception();
    m_adProcess = desktop.processes.Start("ad.exe", kAdPath);
  }
  void AddHideRule(const std::string& title, RecordId record) {
    // The same cells go to both the rules table and the visible list, so list row n and rule n
    // refer to the same record.
    const std::vector<std::string> cells = {std::to_string(rig.popupRules.Size() + 1), title, "AdWnd", "0 x 0", "隐藏",
                                            "", "", std::to_string(record)};
    fixtures::AppendPopupRow(rig.popupRules, cells);
    rig.popupList.AppendRow(cells);
  }
  WindowHandle AddWindow(const std::string& title) {
    return desktop.windows.Add(FakeWindow{0, m_adProcess, 1, title, "AdWnd"});
  }
  void Pass() {
    desktop.clock.ticks += 2000;
    rig.monitor.RunInterceptionPass();
  }
  void OpenTrayMenu() { tray.HandleEvent(TrayEvent::RightClick); }
  void OpenListMenu() { rig.commands.ShowMenu(); }
  bool Visible(WindowHandle window) const { return desktop.windows.IsVisible(window); }
  // The menu-th menu shown so far, item 7: the restore submenu.
  const MenuItem& RestoreItem(std::size_t menu) const { return desktop.menus.shown.at(menu).at(kRestoreItem); }
  static std::vector<std::string> Texts(const std::vector<MenuItem>& items) {
    std::vector<std::string> texts;
    for (const MenuItem& item : items) texts.push_back(item.text);
    return texts;
  }

  static constexpr int kRestoreItem = 7;       // in the tray menu
  static constexpr int kRestoreRuleItem = 9;  // in 弹窗拦截列表's menu
  fakes::PopupListRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  bool closeToTray = true;
  MonitoringState processState = MonitoringState::kUnset;
  fakes::RecordingSwitches processSwitch;
  fakes::RecordingRuleAdding adding;
  // Every member the tray is built from is declared above it, so each reference is bound before
  // the tray uses it.
  Tray tray{{.trayIcon = desktop.trayIcon,
             .notificationArea = desktop.notificationArea,
             .view = desktop.view,
             .menus = desktop.menus,
             .self = desktop.self},
            closeToTray, adding, rig.monitor, processSwitch, rig.monitor.State(), processState};
  std::uint32_t m_adProcess = 0;
};

TEST_F(RestoreMenusTest, TheTrayListsTheHiddenWindowsAndRestoresTheChosenOne) {
  AddHideRule("甲", 1);
  AddHideRule("乙", 2);
  const WindowHandle first = AddWindow("甲");
  const WindowHandle second = AddWindow("乙");
  Pass();
  ASSERT_FALSE(Visible(first));
  ASSERT_FALSE(Visible(second));
  // Menu item 7, then entry 1 of its submenu; entries are newest first, so entry 1 is "甲".
  desktop.menus.choices = {kRestoreItem, 1};  // the second entry: the older window
  OpenTrayMenu();
  const MenuItem& item = RestoreItem(0);
  EXPECT_EQ(item.text, "恢复隐藏窗口");
  EXPECT_TRUE(item.enabled);
  EXPECT_EQ(Texts(item.children), (std::vector<std::string>{"乙 — ad.exe", "甲 — ad.exe", "", "全部恢复"}));
  EXPECT_TRUE(Visible(first));
  EXPECT_FALSE(Visible(second));
  EXPECT_TRUE(rig.log.text.ends_with("09:05:03     恢复弹窗 甲"));
  for (int pass = 0; pass < 4; ++pass) Pass();
  EXPECT_TRUE(Visible(first)) << "its rule leaves it alone";
  OpenTrayMenu();
  // The second menu shown no longer offers "甲": a window once given back is left out of the list.
  EXPECT_EQ(Texts(RestoreItem(1).children), (std::vector<std::string>{"乙 — ad.exe", "", "全部恢复"}));
}

TEST_F(RestoreMenusTest, RestoreAllShowsEveryHiddenWindow) {
  std::vector<WindowHandle> windows;
  for (int i = 0; i < 3; ++i) {
    AddHideRule("Ad " + std::to_string(i), i + 1);
    windows.push_back(AddWindow("Ad " + std::to_string(i)));
  }
  Pass();
  // Index 4 after three entries and a separator is "全部恢复".
  desktop.menus.choices = {kRestoreItem, 4};  // three windows, a separator, 全部恢复
  OpenTrayMenu();
  for (WindowHandle window : windows) EXPECT_TRUE(Visible(window)) << window;
  Pass();
  for (WindowHandle window : windows) EXPECT_TRUE(Visible(window)) << window << " after a pass";
}

TEST_F(RestoreMenusTest, WithNothingHiddenTheSubmenuSaysSoAndOffersNothing) {
  desktop.menus.choices = {kRestoreItem, 0};
  OpenTrayMenu();
  const MenuItem& item = RestoreItem(0);
  EXPECT_TRUE(item.enabled) << "opens, to say why there is nothing";
  ASSERT_EQ(item.children.size(), 1u);
  EXPECT_EQ(item.children[0].text, "（没有隐藏的窗口）");
  EXPECT_FALSE(item.children[0].enabled);
}

TEST_F(RestoreMenusTest, TheTrayShowsTwentyOfMoreAndRestoreAllGivesBackEveryOne) {
  std::vector<WindowHandle> windows;
  for (int i = 0; i < 23; ++i) {
    AddHideRule("Ad " + std::to_string(i), i + 1);
    windows.push_back(AddWindow("Ad " + std::to_string(i)));
  }
  Pass();
  // 23 hidden and 20 shown: the submenu holds 20 entries, a separator and "全部恢复" (index 21).
  // Restore All still gives back all 23, because it reaches past what the menu shows.
  desktop.menus.choices = {kRestoreItem, 21};  // 20 windows, a separator, 全部恢复
  OpenTrayMenu();
  const std::vector<MenuItem>& children = RestoreItem(0).children;
  ASSERT_EQ(children.size(), 22u);
  EXPECT_EQ(children[0].text, "Ad 22 — ad.exe");
  EXPECT_EQ(children[19].text, "Ad 3 — ad.exe");
  for (WindowHandle window : windows) EXPECT_TRUE(Visible(window)) << window;
}

TEST_F(RestoreMenusTest, TheListMenuRestoresOnlyTheSelectedRulesWindows) {
  AddHideRule("甲", 1);
  AddHideRule("乙", 2);
  const WindowHandle first = AddWindow("甲");
  const WindowHandle second = AddWindow("乙");
  Pass();
  // No row is selected, so the rule item restores nothing.
  rig.popupList.Select(-1);
  desktop.menus.choices = {kRestoreRuleItem};
  OpenListMenu();
  EXPECT_EQ(desktop.menus.shown.at(0).at(kRestoreRuleItem).text, "恢复此规则隐藏的窗口");
  EXPECT_FALSE(Visible(first));
  EXPECT_FALSE(Visible(second)) << "no rule selected: nothing given back";
  // Row 1 is rule "乙" (record 2); only its window comes back.
  rig.popupList.Select(1);
  desktop.menus.choices = {kRestoreRuleItem};
  OpenListMenu();
  EXPECT_FALSE(Visible(first));
  EXPECT_TRUE(Visible(second));
  Pass();
  EXPECT_TRUE(Visible(second)) << "the rule leaves it alone";
  EXPECT_TRUE(rig.log.text.ends_with("09:05:03     恢复弹窗 乙"));
}

}  // namespace
}  // namespace vantrel
