/*
 * Checks that the pop-up monitor and the editor's test button leave protected windows alone: shell
 * classes, the desktop window, the program's own windows, and windows of the shell's process or of
 * a process whose path cannot be read. It also checks that rules naming neither title nor class
 * are listed but never act, and that a hung window is not forced until it answers. Most tests
 * build a fake desktop with a fixed set of processes and add windows that ignore a plain close.
 * They then add rules and run passes with the clock advanced and the force-close timer fired in
 * between, and inspect the recorded window actions and log text. Rule review and start-up loading
 * from a real database file are checked the same way.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/texts.h"
#include "rulepacks/rule_review.h"
#include "rulepacks/rulepack_texts.h"
#include "fakes/editor_rigs.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fakes/test_folder.h"
#include "platform/protected_windows.h"
#include "popup/popup_match.h"
#include "popup/popup_texts.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;
using fakes::FakePopupEditorView;
using fakes::FakeWindow;

// Counts matches that may overlap, because each search resumes one past the last match: "aaa"
// holds "aa" twice. The tests use it to assert that a log line appears exactly once.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Process id the fake desktop reports for the program itself; windows given this owner are the
// "own" cases below.
constexpr std::uint32_t kOwnId = 900;

// The program runs as process 900, the shell from the Windows folder, a system process
// whose path cannot be read, and ordinary programs.
struct SafetyProcesses {
  // The program's id is set before the other processes start. Two processes share the name
  // explorer.exe and differ only in folder, so the cases can show that the Windows-folder one is
  // spared and the look-alike is not.
  explicit SafetyProcesses(fakes::FakeDesktop& desktop) {
    desktop.self.processId = kOwnId;
    shellId = desktop.processes.Start("explorer.exe", "C:\\Windows\\explorer.exe");
    csrssId = desktop.processes.Start("csrss.exe");  // its path is hidden from us
    lookAlikeId = desktop.processes.Start("explorer.exe", "C:\\Games\\explorer.exe");
    programId = desktop.processes.Start("ad.exe", "C:\\Ads\\ad.exe");
  }
  // Zero until the constructor has started the processes.
  std::uint32_t shellId = 0, csrssId = 0, lookAlikeId = 0, programId = 0;
};

// Every window added this way ignores a plain close, so it stays on the desktop and a later
// "force" action can show up in the record.
WindowHandle AddStubbornWindow(fakes::FakeDesktop& desktop, const std::string& title, const std::string& className,
                               std::uint32_t processId) {
  FakeWindow window;
  window.title = title;
  window.className = className;
  window.processId = processId;
  window.ignoresClose = true;  // a close that went through would be forced a second later
  return desktop.windows.Add(window);
}

// Keeps recorded actions ending in a space and the handle, e.g. "close 7" for handle 7; the
// leading space stops handle 7 from also matching an action on 17.
std::vector<std::string> ActionsOn(const fakes::FakeDesktop& desktop, WindowHandle window) {
  std::vector<std::string> found;
  for (const std::string& action : desktop.windows.actions)
    if (action.ends_with(" " + std::to_string(window))) found.push_back(action);
  return found;
}

// The pop-up monitor on such a desktop.
class WindowSafetyTest : public ::testing::Test {
 protected:
  // Counting and force-close are switched on before any test body runs, so InterceptionCount and
  // forced closes can be checked.
  void SetUp() override {
    rig.monitor.StartCounting();
    rig.forceClose.on = true;
  }

  WindowHandle AddWindow(const std::string& title, const std::string& className, std::uint32_t processId) {
    return AddStubbornWindow(desktop, title, className, processId);
  }
  void AddRule(const std::string& title, const std::string& className, const std::string& action = "关闭") {
    // The record id is one more than the current rule count, so rules are numbered "1", "2", and
    // so on; it fills both the first and last fields of the row.
    const std::string record = std::to_string(rig.rules.Size() + 1);
    rig.AddRule({record, title, className, "0 x 0", action, "", "", record});
  }
  // Passes a few seconds apart, with the force-close timer running between them.
  void RunPasses(int passes) {
    // Each pass is followed by 1000 ticks and a force-close tick, so a window closed in one pass
    // gets its force attempt before the next pass.
    for (int i = 0; i < passes; ++i) {
      rig.monitor.RunInterceptionPass();
      desktop.clock.ticks += 1000;
      rig.monitor.OnForceCloseTimer();
    }
  }
  std::vector<std::string> ActionsOn(WindowHandle window) const { return vantrel::ActionsOn(desktop, window); }

  // Declaration order matters: desktop refers into rig, and started needs desktop, so rig comes
  // first and the copied ids come last.
  fakes::PopupMonitorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  SafetyProcesses started{desktop};
  const std::uint32_t shellId = started.shellId, csrssId = started.csrssId, lookAlikeId = started.lookAlikeId,
                      programId = started.programId;
};

// The editor's test button alone on the editor's rig, over the same desktop.
class WindowSafetyEditorTest : public ::testing::Test {
 protected:
  WindowHandle AddWindow(const std::string& title, const std::string& className, std::uint32_t processId) {
    return AddStubbornWindow(desktop, title, className, processId);
  }
  std::vector<std::string> ActionsOn(WindowHandle window) const { return vantrel::ActionsOn(desktop, window); }

  // Same process layout as WindowSafetyTest, but on the editor's rig, with only the two ids the
  // editor test uses.
  fakes::PopupEditorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  SafetyProcesses started{desktop};
  const std::uint32_t shellId = started.shellId, programId = started.programId;
};


// One window to try: owner picks which started process owns it, desktopWindow also registers it as
// a desktop window, and protectedWindow is the expected outcome.
struct GuardCase {
  const char* what;
  std::string title, className;
  enum Owner { kProgram, kOwn, kShell, kCsrss, kLookAlike } owner;
  bool desktopWindow;
  bool protectedWindow;
};

// Whatever a rule names, the pass never closes, hides or forces these, and says so once
// per rule; the controls at the end are acted on like any pop-up.
TEST_F(WindowSafetyTest, WindowsThatAreNeverActedOn) {
  // The last two rows are controls that must be acted on; every other row must be spared.
  const GuardCase cases[] = {
      {"the taskbar", "", "Shell_TrayWnd", GuardCase::kProgram, false, true},
      {"a second monitor's taskbar", "", "Shell_SecondaryTrayWnd", GuardCase::kProgram, false, true},
      {"the shell's desktop", "Program Manager", "Progman", GuardCase::kProgram, false, true},
      {"the wallpaper's host", "", "WorkerW", GuardCase::kProgram, false, true},
      {"the system's desktop class", "", "#32769", GuardCase::kProgram, false, true},
      {"a shell class in another letter case", "", "shell_TRAYwnd", GuardCase::kProgram, false, true},
      {"the desktop window, whatever its class", "Desktop", "AdClass", GuardCase::kProgram, true, true},
      {"our main window", "KQX Vantrel 1.2.0", "VantrelMainWindow", GuardCase::kOwn, false, true},
      {"our own message box", "信息：", "#32770", GuardCase::kOwn, false, true},
      {"a window of the shell's process", "Explorer", "CabinetWClass", GuardCase::kShell, false, true},
      {"a system process whose path is hidden", "", "ConsoleWindowClass", GuardCase::kCsrss, false, true},
      {"a look-alike shell outside the Windows folder", "Explorer", "CabinetWClass", GuardCase::kLookAlike, false,
       false},
      {"an ordinary pop-up", "Ad", "AdClass", GuardCase::kProgram, false, false},
  };
  for (const GuardCase& c : cases) {
    for (const char* action : {"关闭", "隐藏"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + action);
      // Each case and action gets a fresh rig, so actions and log lines cannot carry over from an
      // earlier case; processes start in the same order as in SafetyProcesses.
      fakes::PopupMonitorRig r;
      fakes::FakeDesktop& d = r.desktop;
      d.self.processId = kOwnId;
      const std::uint32_t shell = d.processes.Start("explorer.exe", "C:\\Windows\\explorer.exe");
      const std::uint32_t csrss = d.processes.Start("csrss.exe");
      const std::uint32_t lookAlike = d.processes.Start("explorer.exe", "C:\\Games\\explorer.exe");
      const std::uint32_t program = d.processes.Start("ad.exe", "C:\\Ads\\ad.exe");
      // Indexed by GuardCase::Owner, so this order must match the enum's order.
      const std::uint32_t owners[] = {program, kOwnId, shell, csrss, lookAlike};
      FakeWindow window{0, owners[c.owner], 1, c.title, c.className};
      window.ignoresClose = true;
      const WindowHandle target = d.windows.Add(window);
      if (c.desktopWindow) d.windows.desktopWindows.insert(target);
      r.monitor.StartCounting();
      r.forceClose.on = true;
      // The rule names exactly the window's own title and class, so only protection can keep the
      // pass from acting.
      r.AddRule({"1", c.title, c.className, "0 x 0", action, "", "", "1"});
      // Three passes, so a message told on every pass would appear three times instead of once.
      for (int pass = 0; pass < 3; ++pass) {
        r.monitor.RunInterceptionPass();
        d.clock.ticks += 1000;
        r.monitor.OnForceCloseTimer();
      }
      // The expected line is the fixed message followed by the class as the case wrote it, e.g.
      // "shell_TRAYwnd" for the letter-case row.
      const std::string logged = std::string(text::kLogProtectedWindow) + c.className;
      if (c.protectedWindow) {
        EXPECT_TRUE(d.windows.actions.empty());
        EXPECT_EQ(r.monitor.InterceptionCount(), 0u);
        EXPECT_EQ(Occurrences(r.log.text, logged), 1) << "once per rule, not once per pass";
      } else {
        EXPECT_FALSE(d.windows.actions.empty());
        EXPECT_EQ(Occurrences(r.log.text, text::kLogProtectedWindow), 0);
      }
    }
  }
}

TEST_F(WindowSafetyTest, ARuleGoesPastAProtectedWindowToTheNextOneItMatches) {
  // Both windows share class #32770, and ours is added first.
  const WindowHandle ours = AddWindow("", "#32770", kOwnId);  // our own message box, on top
  const WindowHandle theirs = AddWindow("", "#32770", programId);
  AddRule("", "#32770");
  AddRule("", "#32770", "隐藏");  // a second rule on the same class is told once too
  RunPasses(3);
  EXPECT_TRUE(ActionsOn(ours).empty());
  // Only the first action, the close, is checked; force actions that follow are not.
  EXPECT_EQ(ActionsOn(theirs).front(), "close " + std::to_string(theirs));
  // Two rules over three passes give two lines: each rule says it once.
  EXPECT_EQ(Occurrences(rig.log.text, text::kLogProtectedWindow), 2) << "one line for each rule";
}

// A rule with neither class nor title, from the database or any other way in, would take
// the topmost window, whatever it is: it is listed and never acted on.
TEST_F(WindowSafetyTest, RulesThatNameNeitherClassNorTitleNeverAct) {
  const WindowHandle untitled = AddWindow("", "Untitled", programId);
  const WindowHandle ad = AddWindow("Ad", "AdClass", programId);
  // Neither rule names a class, and the first names no title either.
  AddRule("", "");
  AddRule("未知窗口", "");  // any untitled window of any class
  RunPasses(3);
  EXPECT_TRUE(desktop.windows.actions.empty());
  // Both rules added so far count as targetless, including the one with a title and an empty
  // class.
  EXPECT_EQ(CountTargetlessRules(rig.rules), 2u);

  AddRule("未知窗口", "Untitled");  // with a class it names its target
  AddRule("Ad", "");                // as does a title alone
  // Still 2 after adding two rules that do name a target.
  EXPECT_EQ(CountTargetlessRules(rig.rules), 2u);
  RunPasses(1);
  EXPECT_EQ(ActionsOn(untitled).front(), "close " + std::to_string(untitled));
  EXPECT_EQ(ActionsOn(ad).front(), "close " + std::to_string(ad));
}

TEST_F(WindowSafetyTest, AHungWindowIsNeverForcedAndIsForcedOnceItAnswersAgain) {
  const WindowHandle hung = AddWindow("Ad", "AdClass", programId);
  // back() is the window just added, the hung one.
  desktop.windows.windows.back().hung = true;
  const WindowHandle later = AddWindow("Later", "LaterClass", programId);
  AddRule("Ad", "AdClass");
  rig.monitor.RunInterceptionPass();
  // The first pass still sends a plain close to a hung window; only the force step waits.
  EXPECT_EQ(ActionsOn(hung), std::vector<std::string>{"close " + std::to_string(hung)});

  // Here the timer fires before each pass, three times over.
  for (int interval = 0; interval < 3; ++interval) {
    desktop.clock.ticks += 1000;
    rig.monitor.OnForceCloseTimer();
    rig.monitor.RunInterceptionPass();
  }
  EXPECT_EQ(ActionsOn(hung).size(), 1u) << "not forced while it does not answer, nor closed again";
  EXPECT_TRUE(desktop.windows.Exists(hung)) << "it still waits for its force-close";
  // The force-close timer keeps its 1000-tick period while it waits.
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 1000) << "asked again after the usual interval";
  // The hung window counts once, however many passes see it.
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);

  // Other pop-ups are still closed meanwhile.
  AddRule("Later", "LaterClass");
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(ActionsOn(later).front(), "close " + std::to_string(later));

  // front() is the hung window, since it was added first.
  desktop.windows.windows.front().hung = false;  // its program runs again and answers
  desktop.clock.ticks += 1000;
  rig.monitor.OnForceCloseTimer();
  EXPECT_EQ(ActionsOn(hung).back(), "force " + std::to_string(hung));
}

// The editor's test button follows the same rules as the pass.
TEST_F(WindowSafetyEditorTest, TheEditorsTestSparesProtectedWindowsAndNeverForcesAHungOne) {
  const WindowHandle taskbar = AddWindow("", "Shell_TrayWnd", shellId);
  const WindowHandle hung = AddWindow("Ad", "AdClass", programId);
  desktop.windows.windows.back().hung = true;
  desktop.view.visible = 0;
  std::vector<std::string> results;
  for (const WindowHandle target : {taskbar, hung}) {
    // The script drags the icon onto the target, presses the test button and records the result
    // field; it is replaced for each target.
    desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
      editor.OnIconPress(true);
      desktop.pointer.windowAtCursor = target;
      editor.OnTick();
      editor.OnIconRelease();
      editor.OnTestPress(true);
      results.push_back(view.fields[PopupField::测试结果]);
    };
    rig.Run(desktop.editors.popupScript);
  }
  EXPECT_EQ(desktop.editors.popupEditorRuns, 2);
  // Results come back in target order: the taskbar first, then the hung window.
  EXPECT_EQ(results, (std::vector<std::string>{text::kTestProtected, text::kTestNotAnswering}));
  EXPECT_TRUE(ActionsOn(taskbar).empty());
  // The hung window got a plain close and nothing forced.
  EXPECT_EQ(ActionsOn(hung), std::vector<std::string>{"close " + std::to_string(hung)});
}

TEST(RuleReview, PopupRulesOnTheShellsOrTheProgramsOwnClassesAreNamed) {
  // Row positions matter: expected concerns refer to them by index, and rows 1 and 5 raise none.
  const std::vector<PopupRule> rules = PopupRulesOf({
      {"", "Shell_TrayWnd", "0 x 0", "隐藏", ""},
      {"Ad", "AdClass", "0 x 0", "关闭", ""},
      {"", "vantrelmainwindow", "0 x 0", "关闭", ""},
      {"", "WorkerW", "0 x 0", "关闭", ""},
      {"搜索", "windows.ui.core.corewindow", "0 x 0", "关闭", ""},
      {"", "Windows.UI.Core.CoreWindowX", "0 x 0", "关闭", ""},
  });
  // Class names match whatever their letter case, so lowercase "vantrelmainwindow" is still named.
  // "Windows.UI.Core.CoreWindowX" is not named, so it is the whole name that must match.
  const std::vector<ShownConcern> expected = {
      {0, std::string(text::kConcernShellClass) + "Shell_TrayWnd"},
      {2, std::string(text::kConcernOwnClass) + "vantrelmainwindow"},
      {3, std::string(text::kConcernShellClass) + "WorkerW"},
      {4, std::string(text::kConcernCoreWindowClass) + "windows.ui.core.corewindow"},
  };
  EXPECT_EQ(Shown(ReviewPopupRules(rules)), expected);
  // No own class may also count as a shell class.
  for (std::string_view name : OwnWindowClasses()) EXPECT_FALSE(IsShellWindowClass(name)) << name;
}

// Rules a database written elsewhere holds: listed, never acted on, one line at start-up.
TEST(TargetlessRulesAtStartup, AreListedAndToldOnce) {
  const fs::path folder = fakes::TestFolder("vantrel-targetless-");
  // Clears anything left in the folder by an earlier run.
  fs::remove_all(folder);
  const fs::path database = folder / "软件配置" / "Vantrel" / "Orvane数据库.mdb";
  fs::create_directories(database.parent_path());
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(PathToUtf8(database)));
  {
    RuleDatabase db;
    ASSERT_TRUE(db.ConnectDatabase(PathToUtf8(database)));
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement({"", "", "0 x 0", "关闭", ""})));
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement({"未知窗口", "", "0 x 0", "隐藏", ""})));
    ASSERT_TRUE(ExecuteText(db, AddPopupRuleStatement({"广告", "AdClass", "0 x 0", "关闭", ""})));
  }
  fakes::FakeDesktop desktop;
  // Points the app's local data folder at the test folder, which holds the database at the path
  // built above.
  desktop.files.localAppData = PathToUtf8(folder);
  // A window that a targetless rule would otherwise hit.
  desktop.windows.Add({0, 5, 1, "", "Anything"});
  App app(desktop.Ports());
  app.RunStartup();
  // All three rows are listed, the two targetless ones included.
  EXPECT_EQ(app.Model().弹窗拦截列表.RowCount(), 3u);
  // The line carries the count of targetless rules, here 2, between its two fixed parts.
  const std::string line = std::string(text::kLogTargetlessRules) + "2" + text::kLogTargetlessRulesEnd;
  EXPECT_EQ(Occurrences(desktop.view.log, line), 1);
  // One monitor tick must leave the window untouched.
  app.OnTimer(TimerId::弹窗拦截监控);
  EXPECT_TRUE(desktop.windows.actions.empty());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantrel
