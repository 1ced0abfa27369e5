#include <gtest/gtest.h>

#include "fakes/rule_fixtures.h"

#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "popup/instant_trigger.h"
#include "popup/popup_monitor.h"
#include "popup/recent_actions.h"

namespace vantrel {

using namespace fixtures;
namespace {

using fakes::FakeWindow;

struct FakeWindowSpec {
  std::string title, className;
  bool visible;
  std::uint32_t processId;  // 0: another program's
};

class InstantTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.forceClose.on = false;
    rig.AddRule({"1", "Ad", "AdWnd", "0 x 0", "关闭", "", "", "1"});
    rig.monitor.StartInterception();
  }
  int Passes() const { return desktop.windows.walks; }  // one walk of the desktop per pass
  int InstantPeriod() const { return desktop.timers.Period(TimerId::即时拦截); }
  void Tick(int elapsedMs) {
    desktop.clock.ticks += static_cast<std::uint64_t>(elapsedMs);
    rig.monitor.OnInstantTimer();
  }

  fakes::PopupMonitorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
};

TEST_F(InstantTriggerTest, ABurstOfEventsLeadsToOnePassAndOneFollowUp) {
  for (int i = 0; i < 5; ++i) rig.monitor.OnForeignWindowEvent(0);
  EXPECT_EQ(InstantPeriod(), kBurstDelayMs);
  EXPECT_EQ(Passes(), 0) << "nothing runs inside the event itself";
  Tick(kBurstDelayMs);
  EXPECT_EQ(Passes(), 1);
  EXPECT_EQ(InstantPeriod(), kFollowUpDelayMs) << "a follow-up for a late title";
  Tick(kFollowUpDelayMs);
  EXPECT_EQ(Passes(), 2);
  EXPECT_EQ(InstantPeriod(), 0) << "then quiet";
}

TEST_F(InstantTriggerTest, ThePassIsTheOrdinaryOneWithItsLogAndCount) {
  desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
  rig.monitor.OnForeignWindowEvent(0);
  Tick(kBurstDelayMs);
  EXPECT_EQ(desktop.windows.actions.size(), 1u);
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_NE(rig.log.text.find("     拦截弹窗 Ad"), std::string::npos);
}

// The window an event names is acted on in the event's own turn, with no walk of the
// desktop, and once: the passes the event schedules pass over it.
TEST_F(InstantTriggerTest, TheEventsWindowIsActedOnAtOnceAndCountedOnce) {
  const WindowHandle ad = desktop.windows.Add({0, 1, 1, "ad", "ADWND"});  // letter case ignored
  const std::string logBefore = rig.log.text;
  rig.monitor.OnForeignWindowEvent(ad);
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"close " + std::to_string(ad)});
  EXPECT_EQ(Passes(), 0) << "no walk of the desktop";
  EXPECT_EQ(rig.log.text, logBefore) << "told after the event's turn, which only acts";
  rig.monitor.OnForeignWindowEvent(ad);  // its show, a moment later, while it is still closing
  Tick(kBurstDelayMs);
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_NE(rig.log.text.find("     拦截弹窗 Ad"), std::string::npos) << "logged with the rule's title";
  Tick(kFollowUpDelayMs);
  EXPECT_EQ(desktop.windows.actions.size(), 1u);
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(rig.log.text.find("     拦截弹窗 Ad"), rig.log.text.rfind("     拦截弹窗 Ad")) << "once";
}

struct EventCase {
  const char* what;
  FakeWindowSpec window;
  bool acted;
};

TEST_F(InstantTriggerTest, AnEventActsOnlyOnAWindowARuleTakesAndMayTouch) {
  const EventCase cases[] = {
      {"another class", {"Ad", "Other", true, 0}, false},
      {"another title", {"Ads", "AdWnd", true, 0}, false},
      {"a window of the program itself", {"Ad", "AdWnd", true, 4242}, false},
      {"the rule's window", {"Ad", "AdWnd", true, 0}, true},
  };
  for (const EventCase& c : cases) {
    fakes::PopupMonitorRig r;
    fakes::FakeDesktop& d = r.desktop;
    d.self.processId = 4242;
    r.forceClose.on = false;
    r.AddRule({"1", "Ad", "AdWnd", "0 x 0", "关闭", "", "", "1"});
    r.AddRule({"2", "Ad", "AdWnd", "0 x 0", "隐藏", "", "", "2"});
    r.monitor.StartInterception();
    FakeWindow w{0, c.window.processId == 0 ? 7u : c.window.processId, 1, c.window.title, c.window.className};
    w.visible = c.window.visible;
    const WindowHandle handle = d.windows.Add(w);
    r.monitor.OnForeignWindowEvent(handle);
    EXPECT_EQ(d.windows.actions.size(), c.acted ? 1u : 0u) << c.what << ": the first rule acts, alone";
    if (c.acted) EXPECT_EQ(d.windows.actions.front(), "close " + std::to_string(handle)) << c.what;
  }
}

TEST_F(InstantTriggerTest, AHideRuleWaitsForTheWindowToShowAndNothingActsWhileStopped) {
  rig.rules.Replace({});
  rig.AddRule({"1", "Ad", "AdWnd", "0 x 0", "隐藏", "", "", "1"});
  FakeWindow created{0, 1, 1, "Ad", "AdWnd"};
  created.visible = false;
  const WindowHandle ad = desktop.windows.Add(created);
  rig.monitor.OnForeignWindowEvent(ad);  // created, not shown yet
  EXPECT_TRUE(desktop.windows.actions.empty());
  desktop.windows.windows.back().visible = true;
  rig.monitor.OnForeignWindowEvent(ad);  // shown
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"hide " + std::to_string(ad)});

  rig.monitor.StopInterception();
  EXPECT_NE(rig.log.text.find("     隐藏弹窗 Ad"), std::string::npos) << "told before the stop";
  const WindowHandle later = desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
  rig.monitor.OnForeignWindowEvent(later);
  EXPECT_EQ(desktop.windows.actions.size(), 1u) << "stopped: no event acts";
}

TEST_F(InstantTriggerTest, AFloodIsCappedPerSecond) {
  // A thousand windows a second: an event every millisecond, the timer fired when due.
  int elapsed = 0;
  int due = -1;
  for (int ms = 0; ms < 3000; ++ms) {
    rig.monitor.OnForeignWindowEvent(0);
    if (InstantPeriod() > 0 && due < 0) due = ms + InstantPeriod();
    if (ms == due) {
      Tick(ms - elapsed);
      elapsed = ms;
      due = InstantPeriod() > 0 ? ms + InstantPeriod() : -1;
    }
  }
  EXPECT_GE(Passes(), 3 * 5) << "passes keep coming during the flood";
  EXPECT_LE(Passes(), 3 * kMaxEventPassesPerSecond + 1) << "bounded whatever the event rate";
}

TEST_F(InstantTriggerTest, NothingWhileInterceptionIsStoppedOrPaused) {
  rig.monitor.StopInterception();
  rig.monitor.OnForeignWindowEvent(0);
  EXPECT_EQ(InstantPeriod(), 0);

  rig.monitor.ResumeInterception();
  rig.monitor.OnForeignWindowEvent(0);
  EXPECT_EQ(InstantPeriod(), kBurstDelayMs);
  rig.monitor.PauseInterception();
  EXPECT_EQ(InstantPeriod(), 0) << "pausing cancels a scheduled pass";
  Tick(kBurstDelayMs);  // a tick already queued when the timer was killed
  EXPECT_EQ(Passes(), 0);
}

TEST_F(InstantTriggerTest, AWindowShownWhileAStubbornOneAwaitsItsForceCloseGoesAtOnce) {
  // Regression: the pass waited up to a second for a stubborn window, and every window
  // shown meanwhile waited with it.
  rig.forceClose.on = true;
  rig.AddRule({"2", "Next", "AdWnd", "0 x 0", "关闭", "", "", "2"});
  fakes::FakeWindow stubborn{0, 1, 1, "Ad", "AdWnd"};
  stubborn.ignoresClose = true;
  desktop.windows.Add(stubborn);
  rig.monitor.RunInterceptionPass();
  EXPECT_TRUE(desktop.eventLoop.waited.empty());
  const WindowHandle next = desktop.windows.Add({0, 1, 1, "Next", "AdWnd"});
  rig.monitor.OnForeignWindowEvent(0);
  Tick(kBurstDelayMs);
  EXPECT_EQ(desktop.windows.actions.back(), "close " + std::to_string(next));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 2u) << "the stubborn one is not acted on again";
}

TEST_F(InstantTriggerTest, AnEventBringsAWaitingFollowUpForward) {
  // Windows of a burst a few tens of milliseconds apart: each gets its own pass soon after
  // it appears, not at the previous one's follow-up.
  rig.monitor.OnForeignWindowEvent(0);
  Tick(kBurstDelayMs);
  ASSERT_EQ(InstantPeriod(), kFollowUpDelayMs);
  desktop.clock.ticks += 20;
  rig.monitor.OnForeignWindowEvent(0);
  EXPECT_EQ(InstantPeriod(), kBurstDelayMs);
  const int sets = desktop.timers.Sets(TimerId::即时拦截);
  desktop.clock.ticks += 10;
  rig.monitor.OnForeignWindowEvent(0);
  EXPECT_EQ(desktop.timers.Sets(TimerId::即时拦截), sets) << "later events of the burst leave the pass where it is";
  Tick(kBurstDelayMs);
  EXPECT_EQ(Passes(), 2);
  EXPECT_EQ(InstantPeriod(), kFollowUpDelayMs);
}

TEST_F(InstantTriggerTest, PopupsOfOneRuleInABurstGetAPassEachRightAway) {
  // A rule acts on one window per pass: after a pass that closed a new window, another
  // follows at once for the next one, until a pass finds nothing new.
  rig.forceClose.on = true;
  for (int i = 0; i < 3; ++i) desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
  rig.monitor.OnForeignWindowEvent(0);
  for (int pass = 0; pass < 3; ++pass) {
    Tick(InstantPeriod());
    desktop.eventLoop.DispatchPending();  // the closed window goes
    EXPECT_EQ(InstantPeriod(), kBurstDelayMs) << pass;
  }
  EXPECT_TRUE(desktop.windows.windows.empty());
  Tick(InstantPeriod());  // nothing new: the usual follow-up, then quiet
  EXPECT_EQ(InstantPeriod(), kFollowUpDelayMs);
  Tick(InstantPeriod());
  EXPECT_EQ(InstantPeriod(), 0);
  EXPECT_EQ(rig.monitor.InterceptionCount(), 3u);
}

TEST_F(InstantTriggerTest, TheQuickPassesPassOverAWindowStillClosing) {
  // The window closed by one pass may not have handled WM_CLOSE when the next comes 15 ms
  // later, nor at the follow-up, on a loaded machine: it is not closed, logged and counted
  // again. Without force-close a window that ignores WM_CLOSE is sent WM_CLOSE again once
  // the grace has passed, by whichever pass comes next, and is not told again.
  fakes::FakeWindow stubborn{0, 1, 1, "Ad", "AdWnd"};
  stubborn.ignoresClose = true;
  desktop.windows.Add(stubborn);
  rig.monitor.OnForeignWindowEvent(0);
  Tick(kBurstDelayMs);
  EXPECT_EQ(InstantPeriod(), kBurstDelayMs);
  Tick(kBurstDelayMs);
  EXPECT_EQ(InstantPeriod(), kFollowUpDelayMs);
  Tick(kFollowUpDelayMs);
  EXPECT_EQ(InstantPeriod(), 0) << "then quiet until the timer pass";
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(desktop.windows.actions.size(), 1u);
  desktop.clock.ticks += kClosingGraceMs;
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions.size(), 2u) << "a stubborn window is sent WM_CLOSE again";
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u) << "and counted once";
}

TEST_F(InstantTriggerTest, APassMomentsAfterAnotherPassesOverTheWindowItActedOn) {
  // The timer's phase is its own: its pass may come a few milliseconds after an event pass
  // closed a window that has not handled WM_CLOSE yet, and a window event of another
  // program may bring an event pass right after a timer pass. Once the grace has passed, a
  // window still there is a stubborn one and sent WM_CLOSE again, told once all the same.
  using Pass = void (*)(fakes::PopupMonitorRig&, std::uint64_t at);
  const Pass eventPass = [](fakes::PopupMonitorRig& r, std::uint64_t at) {
    r.monitor.OnForeignWindowEvent(0);
    r.desktop.clock.ticks = at;
    r.monitor.OnInstantTimer();
  };
  const Pass timerPass = [](fakes::PopupMonitorRig& r, std::uint64_t at) {
    r.desktop.clock.ticks = at;
    r.monitor.RunInterceptionPass();
  };
  const struct {
    const char* name;
    Pass first, second;
  } cases[] = {
      {"event pass, then timer pass", eventPass, timerPass},
      {"timer pass, then event pass", timerPass, eventPass},
  };
  for (const auto& c : cases) {
    fakes::PopupMonitorRig r;
    fakes::FakeDesktop& d = r.desktop;
    r.forceClose.on = false;
    r.AddRule({"1", "Ad", "AdWnd", "0 x 0", "关闭", "", "", "1"});
    r.monitor.StartInterception();
    fakes::FakeWindow closing{0, 1, 1, "Ad", "AdWnd"};
    closing.ignoresClose = true;
    d.windows.Add(closing);
    c.first(r, 1000);
    ASSERT_EQ(r.monitor.InterceptionCount(), 1u) << c.name;
    for (const int later : {5, kClosingGraceMs - 1}) {
      c.second(r, 1000 + later);
      EXPECT_EQ(r.monitor.InterceptionCount(), 1u) << c.name << ", " << later << " ms after";
    }
    EXPECT_EQ(d.windows.actions.size(), 1u) << c.name << ": not sent WM_CLOSE again within the grace";
    c.second(r, 1000 + kClosingGraceMs);
    EXPECT_EQ(d.windows.actions.size(), 2u) << c.name << ": sent WM_CLOSE again after the grace";
    EXPECT_EQ(r.monitor.InterceptionCount(), 1u) << c.name << ": counted once";
    const std::string& log = r.log.text;
    std::size_t lines = 0;
    for (auto at = log.find("     拦截弹窗 Ad"); at != std::string::npos; at = log.find("     拦截弹窗 Ad", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << c.name << ": logged as often as counted";
  }
}

TEST_F(InstantTriggerTest, TheTimerPassKeepsItsPeriod) {
  rig.monitor.OnForeignWindowEvent(0);
  EXPECT_EQ(desktop.timers.Period(TimerId::弹窗拦截监控), 2000);
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(Passes(), 1);
  Tick(kBurstDelayMs);
  EXPECT_EQ(Passes(), 2);
  EXPECT_EQ(desktop.timers.Period(TimerId::弹窗拦截监控), 2000);
}

}  // namespace
}  // namespace vantrel
