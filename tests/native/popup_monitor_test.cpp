/*
 * Tests the pop-up monitor against a fake desktop rig. Each test adds windows and rules, then runs
 * an interception pass, a window event or a timer callback. It checks the actions the fake
 * records, the interception count, the log text, the rule hits and the status refreshes. The
 * fixture shares one rig per test, with counting started and force-close off. Table-driven tests
 * build a fresh rig for each case, so windows, rules and counts never carry over. Force-close
 * behaviour is driven by setting the fake clock's ticks by hand and calling OnForceCloseTimer, so
 * each deadline and timer period can be read exactly.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "fakes/rule_fixtures.h"

#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "popup/popup_monitor.h"

namespace vantrel {

using namespace fixtures;
namespace {

using fakes::FakeWindow;

class PopupMonitorTest : public ::testing::Test {
 protected:
  // Uses the rule's position as its first cell, so rules added in order get 1, 2, 3 and so on.
  // Because the number comes from rules.Size(), a call made after rules.Replace continues from the
  // replaced list.
  void AddRule(const std::string& title, const std::string& className, const std::string& size,
               const std::string& action) {
    rig.AddRule({std::to_string(rig.rules.Size() + 1), title, className, size, action, "", "", "1"});
  }
  // Places the window with its top-left corner at (100, 50), so width and height become the
  // rectangle's extent. For example, the default gives {100, 50, 500, 350}, whose size text is
  // "400 x 300". Setting visible to false covers hide rules. Setting ignoresClose to true keeps
  // the window alive after a close, which is what makes force-close necessary.
  WindowHandle AddWindow(const std::string& title, const std::string& className, long width = 400,
                         long height = 300, bool visible = true, bool ignoresClose = false) {
    FakeWindow window;
    window.title = title;
    window.className = className;
    window.rect = {100, 50, 100 + width, 50 + height};
    window.visible = visible;
    window.ignoresClose = ignoresClose;
    return desktop.windows.Add(window);
  }
  // These strings follow the format the fake desktop writes into windows.actions, so an
  // expectation can be built from a handle alone.
  std::string Closed(WindowHandle w) const { return "close " + std::to_string(w); }
  std::string Hidden(WindowHandle w) const { return "hide " + std::to_string(w); }
  std::string Forced(WindowHandle w) const { return "force " + std::to_string(w); }
  int LogLines() const { return rig.LogLines(); }

  fakes::PopupMonitorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  // StartCounting lets this fixture's tests compare InterceptionCount with plain numbers. The
  // per-case rigs in MatchingTable skip it and see nullopt when nothing was intercepted. Turning
  // force-close off here means a window that ignores close is simply sent close again, unless a
  // test switches force-close on.
  void SetUp() override {
    rig.monitor.StartCounting();
    rig.forceClose.on = false;
  }
};

// A single matching scenario: one rule's title, class and size cells, plus the index of the window
// that should be closed.
struct MatchCase {
  const char* name;
  std::string title, className, size;
  int expectedTarget;  // index into the desktop below, -1 for no action
};

// The rule takes the first window, top first, whose title and class both match exactly. An empty
// cell matches anything, but a rule with both cells empty matches nothing. The size is then
// checked on that first match only. In "first match has another size", window 1 reads "401 x 300",
// so the rule does nothing even though window 2 is exactly 400 x 300. "0 x 0" accepts any size.
TEST_F(PopupMonitorTest, MatchingTable) {
  // Z order, top first.
  const std::vector<FakeWindow> desktopWindows = {
      {0, 1, 1, "Other", "Plain", {0, 0, 200, 100}},
      {0, 1, 1, "Ad Window", "AdClass", {0, 0, 401, 300}},
      {0, 1, 1, "Ad Window", "AdClass", {0, 0, 400, 300}},
      {0, 1, 1, "", "AdClass", {0, 0, 400, 300}},
      {0, 1, 1, "广告 🎉", "广告类", {10, 10, 410, 310}},
  };
  const MatchCase cases[] = {
      {"exact, any size", "Ad Window", "AdClass", "0 x 0", 1},
      {"first match has another size", "Ad Window", "AdClass", "400 x 300", -1},
      {"first match has the size", "Ad Window", "AdClass", "401 x 300", 1},
      {"empty title cell: any title", "", "AdClass", "0 x 0", 1},
      {"empty class cell: any class", "Ad Window", "", "0 x 0", 1},
      {"未知窗口 matches only the untitled window", "未知窗口", "AdClass", "0 x 0", 3},
      {"both empty: nothing, not the first window of the desktop", "", "", "0 x 0", -1},
      {"no partial title", "Ad", "AdClass", "0 x 0", -1},
      {"no partial class", "Ad Window", "Ad", "0 x 0", -1},
      {"non-GBK title and Chinese class", "广告 🎉", "广告类", "400 x 300", 4},
      {"size text is exact", "广告 🎉", "广告类", "400x300", -1},
      {"nothing matches", "Missing", "", "0 x 0", -1},
  };
  // A fresh rig per case keeps one case's close out of the next case's action list and count.
  for (const MatchCase& c : cases) {
    fakes::PopupMonitorRig r;
    fakes::FakeDesktop& d = r.desktop;
    std::vector<WindowHandle> handles;
    for (const FakeWindow& w : desktopWindows) handles.push_back(d.windows.Add(w));
    r.forceClose.on = false;
    // The last cell is the same one that the two-rules tests later see reported in rig.hits.popup
    // as the record id.
    r.AddRule({"1", c.title, c.className, c.size, "关闭", "", "", "1"});
    r.monitor.RunInterceptionPass();
    const std::vector<std::string> expected =
        c.expectedTarget < 0 ? std::vector<std::string>{}
                             : std::vector<std::string>{"close " + std::to_string(handles[c.expectedTarget])};
    EXPECT_EQ(d.windows.actions, expected) << c.name;
    // This rig never called StartCounting, so a case that acts on nothing leaves the count as
    // nullopt rather than 0.
    EXPECT_EQ(r.monitor.InterceptionCount(), c.expectedTarget < 0 ? std::nullopt : std::optional<std::uint64_t>(1))
        << c.name;
  }
}

// A pattern rule's text does not say which window it took: its line names the window's own
// title after the specified text, as an exact rule's line needs not.
TEST_F(PopupMonitorTest, APatternRulesLineNamesTheWindowItTook) {
  // The first two windows are taken only by the pattern rules built below. The third is taken by
  // the exact rule appended afterwards.
  AddWindow("今日热点 12月13日", "VNews");
  AddWindow("", "VUntitled");
  AddWindow("Ad Window", "AdClass");
  std::vector<PopupRule> rules;
  // The rules are built directly as PopupRule with kTitlePattern, with record ids 1 and 2
  // following their order.
  for (const auto& [title, className, action] :
       {std::tuple{"今日热点 *", "VNews", PopupAction::kClose}, std::tuple{"*", "VUntitled", PopupAction::kHide}}) {
    PopupRule rule;
    rule.title = title;
    rule.className = className;
    rule.action = action;
    rule.match = MatchKind::kTitlePattern;
    rule.record = static_cast<RecordId>(rules.size() + 1);
    rules.push_back(rule);
  }
  // Replace must come before AddRule: AddRule numbers its rule from rules.Size(), so the exact
  // rule becomes record 3 only after the pattern rules are in place.
  rig.rules.Replace(std::move(rules));
  AddRule("Ad Window", "AdClass", "0 x 0", "关闭");
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(rig.log.text,
            "\r\n\r\n 2018-01-08 09:05:03     拦截弹窗 今日热点 *（窗口：今日热点 12月13日）"
            "\r\n\r\n 2018-01-08 09:05:03     隐藏弹窗 *（窗口：未知窗口）"
            "\r\n\r\n 2018-01-08 09:05:03     拦截弹窗 Ad Window");
}

// The second rule's action cell is empty, which closes the window, as AnyActionButHideCloses
// shows. Its title cell is the unknown-title text, which MatchingTable shows takes only an
// untitled window.
TEST_F(PopupMonitorTest, CloseLogsTheTitleOrUnknownAndRefreshesAfterCounting) {
  AddWindow("Ad Window", "AdClass");
  AddWindow("", "Untitled");
  AddRule("Ad Window", "AdClass", "0 x 0", "关闭");
  AddRule("未知窗口", "Untitled", "0 x 0", "");
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(rig.log.text,
            "\r\n\r\n 2018-01-08 09:05:03     拦截弹窗 Ad Window"
            "\r\n\r\n 2018-01-08 09:05:03     拦截弹窗 未知窗口");
  // Each refresh records the state and the count at that moment. The state stays kUnset because
  // interception was never started, and the counts 1 then 2 show each refresh follows its own
  // count.
  EXPECT_EQ(rig.monitor.InterceptionCount(), 2u);
  // One full refresh per action, each after its count.
  EXPECT_EQ(rig.status.shown, (std::vector<fakes::PopupMonitorShown>{{InterceptionState::kUnset, 1u},
                                                                     {InterceptionState::kUnset, 2u}}));
}

// Only the exact hide text hides. A trailing space, an English word or an empty cell all fall
// through to close.
TEST_F(PopupMonitorTest, AnyActionButHideCloses) {
  for (const char* action : {"关闭", "", "close", "隐藏 "}) {
    fakes::PopupMonitorRig r;
    fakes::FakeDesktop& d = r.desktop;
    const WindowHandle w = d.windows.Add({0, 1, 1, "Ad", "AdClass"});
    r.forceClose.on = false;
    r.AddRule({"1", "Ad", "AdClass", "0 x 0", action, "", "", "1"});
    r.monitor.RunInterceptionPass();
    // Each action gets its own rig, so every list holds exactly the single close for that action.
    EXPECT_EQ(d.windows.actions, std::vector<std::string>{"close " + std::to_string(w)}) << action;
  }
}

// The hidden window of the second rule is never acted on. After the first pass the shown window is
// hidden too, so a second pass finds nothing visible to take.
TEST_F(PopupMonitorTest, HideActsOnlyOnVisibleWindows) {
  const WindowHandle visible = AddWindow("Ad", "Shown");
  AddWindow("Ad", "Hidden", 400, 300, false);
  AddRule("Ad", "Shown", "0 x 0", "隐藏");
  AddRule("Ad", "Hidden", "0 x 0", "隐藏");
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{Hidden(visible)});
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_NE(rig.log.text.find("     隐藏弹窗 Ad"), std::string::npos);

  rig.monitor.RunInterceptionPass();  // now hidden: neither logged nor counted again
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(LogLines(), 1);
}

// A window that ignores close is re-sent close on every pass, two thousand ticks apart, yet it is
// counted, logged, recorded as a hit and refreshed only once. It survives because force-close is
// off.
TEST_F(PopupMonitorTest, StubbornWindowWithoutForceCloseIsSentCloseEveryPassAndToldOnce) {
  const WindowHandle w = AddWindow("Ad", "AdClass", 400, 300, true, true);
  AddRule("Ad", "AdClass", "0 x 0", "关闭");
  for (int pass = 0; pass < 3; ++pass) {
    rig.monitor.RunInterceptionPass();
    desktop.clock.ticks += 2000;  // the timer's period
  }
  EXPECT_EQ(desktop.windows.actions, (std::vector<std::string>{Closed(w), Closed(w), Closed(w)}));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(LogLines(), 1);
  EXPECT_EQ(rig.hits.popup.size(), 1u);
  EXPECT_EQ(rig.status.Refreshes(), 1);
  EXPECT_TRUE(desktop.windows.Exists(w));
  EXPECT_TRUE(desktop.eventLoop.waited.empty()) << "no wait without force-close";
}

// Runs once with force-close switched on by the word and once by the empty text. Each run uses a
// fresh rig.
TEST_F(PopupMonitorTest, ForceCloseNeverWaitsInsideThePassAndTheTimerForcesOnlyAWindowThatStayed) {
  for (const std::string flag : {"真", ""}) {  // an empty text counts as on
    fakes::PopupMonitorRig r;
    fakes::FakeDesktop& d = r.desktop;
    const WindowHandle polite = d.windows.Add({0, 1, 1, "Polite", "AdClass"});
    FakeWindow stubbornWindow{0, 1, 1, "Stubborn", "AdClass"};
    stubbornWindow.ignoresClose = true;
    const WindowHandle stubborn = d.windows.Add(stubbornWindow);
    r.forceClose.on = IsOn(flag);
    r.AddRule({"1", "Polite", "AdClass", "0 x 0", "关闭", "", "", "1"});
    r.AddRule({"2", "Stubborn", "AdClass", "0 x 0", "关闭", "", "", "2"});
    // Starting the clock at 5000 sets the deadline to 6000: one thousand ticks after the pass.
    d.clock.ticks = 5000;
    r.monitor.RunInterceptionPass();
    EXPECT_TRUE(d.eventLoop.waited.empty()) << "flag '" << flag << "': the pass returned at once";
    EXPECT_EQ(d.windows.actions, (std::vector<std::string>{Closed(polite), Closed(stubborn)}));
    EXPECT_EQ(r.monitor.InterceptionCount(), 2u) << "logged and counted when WM_CLOSE was posted";
    // The force-close timer is armed for the time left until the earliest deadline: 6000 minus
    // 5000.
    EXPECT_EQ(d.timers.Period(TimerId::强制关闭), 1000);

    d.eventLoop.DispatchPending();  // the polite window closes by itself
    // One tick before the deadline, nothing is forced. The timer is re-armed for the remaining
    // 6000 minus 5999, which is 1. The polite window, already gone, is no longer waited for.
    d.clock.ticks = 5999;
    r.monitor.OnForceCloseTimer();
    EXPECT_EQ(d.windows.actions.size(), 2u) << "nothing forced before the deadline";
    EXPECT_EQ(d.timers.Period(TimerId::强制关闭), 1) << "still armed for the one that stayed";

    d.clock.ticks = 6000;
    // At the deadline the stubborn window is forced, leaving the fake desktop empty and the timer
    // stopped at period 0. Forcing does not add to the count.
    r.monitor.OnForceCloseTimer();
    EXPECT_EQ(d.windows.actions.back(), Forced(stubborn));
    EXPECT_EQ(d.windows.actions.size(), 3u);
    EXPECT_TRUE(d.windows.windows.empty());
    EXPECT_EQ(d.timers.Period(TimerId::强制关闭), 0) << "stopped with nothing left";
    EXPECT_EQ(r.monitor.InterceptionCount(), 2u);
    d.clock.ticks += 1000;
    r.monitor.OnForceCloseTimer();
    EXPECT_EQ(d.windows.actions.size(), 3u) << "nothing left to force: the closed window was forgotten";
  }
}

// Sets(...) counts every time the timer was armed, so 0 shows the pass never armed the force-close
// timer, not just that it was later stopped.
TEST_F(PopupMonitorTest, WithoutForceCloseNothingIsScheduled) {
  AddWindow("Ad", "AdClass", 400, 300, true, true);
  AddRule("Ad", "AdClass", "0 x 0", "关闭");
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 0);
  EXPECT_EQ(desktop.timers.Sets(TimerId::强制关闭), 0) << "never armed";
  EXPECT_TRUE(desktop.eventLoop.waited.empty());
}

// Passes run at ticks 100, 200, 300 and 400. Pass one closes the first window (deadline 1100) and
// pass two the second (deadline 1200). Passes three and four skip both pending windows. The next
// match is the 500 x 300 window, whose size differs from the rule's, so nothing happens.
TEST_F(PopupMonitorTest, APendingWindowIsNotActedOnAgainAndTheRuleMovesToTheNextWindow) {
  rig.forceClose.on = true;
  // One rule, three stubborn windows of it: each pass takes the first one not yet pending.
  const WindowHandle first = AddWindow("Ad", "AdClass", 400, 300, true, true);
  const WindowHandle second = AddWindow("Ad", "AdClass", 400, 300, true, true);
  const WindowHandle third = AddWindow("Ad", "AdClass", 500, 300, true, true);
  AddRule("Ad", "AdClass", "400 x 300", "关闭");
  for (int pass = 0; pass < 4; ++pass) {
    desktop.clock.ticks += 100;
    rig.monitor.RunInterceptionPass();
  }
  EXPECT_EQ(desktop.windows.actions, (std::vector<std::string>{Closed(first), Closed(second)}))
      << "the third has another size: after the pending ones it is the first match, and the rule does nothing";
  EXPECT_EQ(rig.monitor.InterceptionCount(), 2u);
  EXPECT_EQ(LogLines(), 2);

  // Deadlines 1100 and 1200, the timer set at 200 for the earlier: one tick each, in order.
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 900);
  // After the first window is forced, the timer is re-armed for the second window's deadline: 1200
  // minus 1100 is 100.
  desktop.clock.ticks = 1100;
  rig.monitor.OnForceCloseTimer();
  EXPECT_EQ(desktop.windows.actions.back(), Forced(first));
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 100);
  desktop.clock.ticks = 1200;
  rig.monitor.OnForceCloseTimer();
  EXPECT_EQ(desktop.windows.actions.back(), Forced(second));
  EXPECT_TRUE(desktop.windows.Exists(third));

  // The third window was never pending, so it is matched again and refused again on its size.
  rig.monitor.RunInterceptionPass();  // no longer pending and still there: a stubborn window is tried again
  EXPECT_EQ(rig.monitor.InterceptionCount(), 2u) << "the third window still has another size";
}

// survivesForce keeps the window after forcing. The monitor drops its entry anyway, so the next
// pass treats the window as new for the deadline but not for the count or log.
TEST_F(PopupMonitorTest, AWindowThatOutlivesAFailedForceIsInterceptedAgain) {
  rig.forceClose.on = true;
  const WindowHandle w = AddWindow("Ad", "AdClass", 400, 300, true, true);
  desktop.windows.windows.back().survivesForce = true;
  AddRule("Ad", "AdClass", "0 x 0", "关闭");
  rig.monitor.RunInterceptionPass();
  desktop.clock.ticks = 1000;
  rig.monitor.OnForceCloseTimer();
  // Forgotten once forced, whatever came of it: the next pass posts WM_CLOSE again, as a
  // pass without force-close would on a window that stays, and tells it no more.
  EXPECT_EQ(desktop.windows.actions, (std::vector<std::string>{Closed(w), Forced(w)}));
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 0) << "nothing waits any more";
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions.back(), Closed(w));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(LogLines(), 1);
  // The second pass runs at tick 1000, so its new deadline is 2000 and the timer period is 1000
  // again.
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 1000) << "it waits for its force-close again";
  desktop.clock.ticks = 2000;
  rig.monitor.OnForceCloseTimer();
  EXPECT_EQ(desktop.windows.actions.back(), Forced(w));
}

// The copy keeps the handle of the only window, w. After removing w and appending the copy with
// another process id, the same handle names a window owned by process 77.
TEST_F(PopupMonitorTest, AHandleTakenOverByAnotherProgramsWindowIsNotForced) {
  rig.forceClose.on = true;
  const WindowHandle w = AddWindow("Ad", "AdClass", 400, 300, true, true);
  AddRule("Ad", "AdClass", "0 x 0", "关闭");
  rig.monitor.RunInterceptionPass();
  // The pop-up went, and its handle now names a window of another process.
  FakeWindow other = desktop.windows.windows.front();
  desktop.windows.Remove(w);
  other.processId = 77;
  other.title = "Someone else's";
  desktop.windows.windows.push_back(other);
  desktop.clock.ticks = 1000;
  rig.monitor.OnForceCloseTimer();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{Closed(w)});
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 0) << "the entry is dropped, not kept for later";
}

// The stubborn window's deadline is 1000. The three later pop-ups appear at 200, 400 and 600, and
// each is closed by the pass right after it appears. DispatchPending then lets each one close,
// since they do not ignore close.
TEST_F(PopupMonitorTest, PassesRunOnWhileWindowsWaitForTheirDeadline) {
  // A stubborn window, then more pop-ups of other rules while its second runs: each goes at
  // the pass right after it appears, not after the stubborn one's deadline.
  rig.forceClose.on = true;
  const WindowHandle stubborn = AddWindow("Stubborn", "AdClass", 400, 300, true, true);
  AddRule("Stubborn", "AdClass", "0 x 0", "关闭");
  AddRule("Next", "AdClass", "0 x 0", "关闭");
  rig.monitor.RunInterceptionPass();
  for (int i = 0; i < 3; ++i) {
    desktop.clock.ticks += 200;
    const WindowHandle next = AddWindow("Next", "AdClass");
    rig.monitor.RunInterceptionPass();
    EXPECT_EQ(desktop.windows.actions.back(), Closed(next)) << i;
    desktop.eventLoop.DispatchPending();
    EXPECT_FALSE(desktop.windows.Exists(next));
  }
  EXPECT_TRUE(desktop.windows.Exists(stubborn));
  // The count of four is one stubborn window plus three pop-ups, each counted when its close was
  // sent.
  EXPECT_EQ(rig.monitor.InterceptionCount(), 4u);
  desktop.clock.ticks = 1000;
  rig.monitor.OnForceCloseTimer();
  EXPECT_FALSE(desktop.windows.Exists(stubborn));
}

// The second rule (any title, AdClass, 400 x 300) also fits w. The window is closed, counted and
// recorded once, under the first rule's record 41 only.
TEST_F(PopupMonitorTest, TwoRulesOnOneWindowCountOnceOnTheFirst) {
  const WindowHandle w = AddWindow("Ad", "AdClass", 400, 300, true, true);
  rig.AddRule({"1", "Ad", "AdClass", "0 x 0", "关闭", "", "", "41"});
  rig.AddRule({"2", "", "AdClass", "400 x 300", "关闭", "", "", "42"});
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{Closed(w)});
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(LogLines(), 1);
  EXPECT_EQ(rig.hits.popup, std::vector<RecordId>{41});
}

// The first rule takes the first window. The second rule matches both windows but goes on to the
// second one, which it hides, so both rules get a hit.
TEST_F(PopupMonitorTest, TheSecondRuleGoesOnToTheNextWindowItTakes) {
  const WindowHandle first = AddWindow("Ad", "AdClass");
  const WindowHandle second = AddWindow("Other ad", "AdClass");
  rig.AddRule({"1", "Ad", "AdClass", "0 x 0", "关闭", "", "", "41"});
  rig.AddRule({"2", "", "AdClass", "0 x 0", "隐藏", "", "", "42"});
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions, (std::vector<std::string>{Closed(first), Hidden(second)}));
  EXPECT_EQ(rig.hits.popup, (std::vector<RecordId>{41, 42}));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 2u);
}

// Interception is started before the event. OnForeignWindowEvent is followed by OnInstantTimer,
// and only after both is one action expected. Rule 40 matches nothing and rule 41 hides w; rule
// 42, which also fits w, takes no further action.
TEST_F(PopupMonitorTest, AWindowEventActsOnceOnTheFirstRuleThatTakesTheWindow) {
  rig.monitor.StartInterception();
  const WindowHandle w = AddWindow("Ad", "AdClass");
  rig.AddRule({"1", "Nothing", "NoClass", "0 x 0", "关闭", "", "", "40"});
  rig.AddRule({"2", "Ad", "AdClass", "0 x 0", "隐藏", "", "", "41"});
  rig.AddRule({"3", "", "AdClass", "0 x 0", "关闭", "", "", "42"});
  rig.monitor.OnForeignWindowEvent(w);
  rig.monitor.OnInstantTimer();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{Hidden(w)});
  EXPECT_EQ(rig.hits.popup, std::vector<RecordId>{41});
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
}

// With no rules, the pass neither walks nor looks up windows. Both counters stay at zero, and
// there is no log line or refresh.
TEST_F(PopupMonitorTest, EmptyListDoesNothing) {
  AddWindow("Ad", "AdClass");
  rig.monitor.RunInterceptionPass();
  EXPECT_TRUE(desktop.windows.actions.empty());
  EXPECT_EQ(desktop.windows.walks + desktop.windows.lookups, 0);
  EXPECT_TRUE(rig.log.text.empty());
  EXPECT_EQ(rig.status.Refreshes(), 0);
}

// Describes one command: the state the monitor timer and monitor must be in afterwards, the log
// text expected, and whether a refresh follows.
struct CommandCase {
  void (*command)(PopupMonitor&);
  int period;
  InterceptionState state;
  const char* message;
  bool refreshes;
};

// The timer periods are preset so that any change made by a command can be seen, and so the
// unrelated timer can be checked to still read 1000.
TEST_F(PopupMonitorTest, CommandsSetPeriodStateLogAndRefreshAsTheyShould) {
  const CommandCase cases[] = {
      {[](PopupMonitor& m) { m.StartInterception(); }, 2000, InterceptionState::kIntercepting,
       "     弹窗拦截 开启", true},
      {[](PopupMonitor& m) { m.StopInterception(); }, 0, InterceptionState::kStopped, "     弹窗拦截 关闭",
       true},
      // The tray's pause and resume refresh too: the bar follows every switch.
      {[](PopupMonitor& m) { m.PauseInterception(); }, 0, InterceptionState::kStopped, "     弹窗拦截 关闭",
       true},
      {[](PopupMonitor& m) { m.ResumeInterception(); }, 1000, InterceptionState::kIntercepting,
       "     弹窗拦截 开启", true},
  };
  for (const CommandCase& c : cases) {
    fakes::PopupMonitorRig r;
    fakes::FakeDesktop& d = r.desktop;
    d.timers.periods = {1000, 777, 0};
    c.command(r.monitor);
    EXPECT_EQ(d.timers.Period(TimerId::弹窗拦截监控), c.period) << c.message;
    EXPECT_EQ(r.monitor.State(), c.state);
    EXPECT_EQ(r.log.text, std::string("\r\n\r\n 2018-01-08 09:05:03") + c.message);
    EXPECT_EQ(r.status.Refreshes(), c.refreshes ? 1 : 0);
    if (c.refreshes) {
      EXPECT_EQ(r.status.shown.back().state, c.state) << "the panel shows the new state";
    }
    EXPECT_EQ(d.timers.Period(TimerId::刷新检测图标), 1000) << "other timers untouched";
  }
}

// Starting again while already intercepting still logs: start, pause, resume, start and start make
// five lines, and the monitor timer ends at 2000.
TEST_F(PopupMonitorTest, PauseAndResumeShowTheNewStateAtOnce) {
  rig.monitor.StartInterception();
  EXPECT_EQ(rig.status.shown.back().state, InterceptionState::kIntercepting);
  rig.monitor.PauseInterception();
  EXPECT_EQ(rig.monitor.State(), InterceptionState::kStopped);
  EXPECT_EQ(rig.status.shown.back().state, InterceptionState::kStopped);
  rig.monitor.ResumeInterception();
  EXPECT_EQ(rig.status.shown.back().state, InterceptionState::kIntercepting);
  rig.monitor.StartInterception();
  rig.monitor.StartInterception();
  EXPECT_EQ(LogLines(), 5);
  EXPECT_EQ(desktop.timers.Period(TimerId::弹窗拦截监控), 2000);
}

// The size is right minus left by bottom minus top. For example, -1530 minus -1930 is 400 and 290
// minus -10 is 300. A rectangle with equal corners reads "0 x 0".
TEST(WindowSizeText, WidthAndHeightOfTheOuterRectangle) {
  EXPECT_EQ(SizeText(SizeOf({0, 0, 1024, 768})), "1024 x 768");
  EXPECT_EQ(SizeText(SizeOf({-1930, -10, -1530, 290})), "400 x 300");
  EXPECT_EQ(SizeText(SizeOf({5, 5, 5, 5})), "0 x 0");
}

}  // namespace
}  // namespace vantrel
