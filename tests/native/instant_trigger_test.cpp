#include <gtest/gtest.h>

#include "app/app.h"
#include "fakes/fake_desktop.h"
#include "popup/instant_trigger.h"
#include "popup/popup_monitor.h"

namespace vantrel {
namespace {

class InstantTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.Model().settings.强制关闭 = "假";
    app.Model().弹窗拦截列表.AppendRow({"1", "Ad", "AdWnd", "0 x 0", "关闭", "", "", "1"});
    StartInterception(app);
  }
  int Passes() const { return desktop.windows.walks; }  // one walk of the desktop per pass
  int InstantPeriod() const { return desktop.timers.Period(TimerId::即时拦截); }
  void Tick(int elapsedMs) {
    desktop.clock.ticks += static_cast<std::uint64_t>(elapsedMs);
    app.OnTimer(TimerId::即时拦截);
  }

  fakes::FakeDesktop desktop;
  App app{desktop.Ports()};
};

TEST_F(InstantTriggerTest, ABurstOfEventsLeadsToOnePassAndOneFollowUp) {
  for (int i = 0; i < 5; ++i) app.OnWindowEvent();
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
  app.OnWindowEvent();
  Tick(kBurstDelayMs);
  EXPECT_EQ(desktop.windows.actions.size(), 1u);
  EXPECT_EQ(app.Model().interceptionCount, "1");
  EXPECT_NE(desktop.view.log.find("     拦截弹窗 Ad"), std::string::npos);
}

TEST_F(InstantTriggerTest, AFloodIsCappedPerSecond) {
  // A thousand windows a second: an event every millisecond, the timer fired when due.
  int elapsed = 0;
  int due = -1;
  for (int ms = 0; ms < 3000; ++ms) {
    app.OnWindowEvent();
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
  StopInterception(app);
  app.OnWindowEvent();
  EXPECT_EQ(InstantPeriod(), 0);

  ResumeInterception(app);
  app.OnWindowEvent();
  EXPECT_EQ(InstantPeriod(), kBurstDelayMs);
  PauseInterception(app);
  EXPECT_EQ(InstantPeriod(), 0) << "pausing cancels a scheduled pass";
  Tick(kBurstDelayMs);  // a tick already queued when the timer was killed
  EXPECT_EQ(Passes(), 0);
}

TEST_F(InstantTriggerTest, AWindowShownWhileAPassWaitsIsCaughtRightAfterThatPass) {
  // Regression: the instant pass that fell due while the timer pass waited for its close
  // was skipped, and the new window stayed until the next tick.
  app.Model().settings.强制关闭 = "真";  // each close waits up to a second, dispatching
  desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
  desktop.eventLoop.duringDispatch = [&] {
    desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
    app.OnWindowEvent();
    Tick(kBurstDelayMs);  // due while the timer pass still waits, and so is
    Tick(kFollowUpDelayMs);  // the follow-up
  };
  app.OnTimer(TimerId::弹窗拦截监控);
  ASSERT_EQ(desktop.windows.actions.size(), 1u);
  EXPECT_GT(InstantPeriod(), 0) << "the instant pass is put off, not dropped";
  Tick(InstantPeriod());
  ASSERT_EQ(desktop.windows.actions.size(), 2u);
  EXPECT_NE(desktop.windows.actions[0], desktop.windows.actions[1]) << "the second window, closed once";
  EXPECT_EQ(app.Model().interceptionCount, "2");
}

TEST_F(InstantTriggerTest, TheTimerPassKeepsItsPeriod) {
  app.OnWindowEvent();
  EXPECT_EQ(desktop.timers.Period(TimerId::弹窗拦截监控), 2000);
  app.OnTimer(TimerId::弹窗拦截监控);
  EXPECT_EQ(Passes(), 1);
  Tick(kBurstDelayMs);
  EXPECT_EQ(Passes(), 2);
  EXPECT_EQ(desktop.timers.Period(TimerId::弹窗拦截监控), 2000);
}

}  // namespace
}  // namespace vantrel
