#pragma once
// The settings and monitor switches of a whole App set the way the user or start-up sets
// them, for the tests of the main window's wiring.
#include <gtest/gtest.h>

#include "app/app.h"
#include "fakes/fake_desktop.h"

namespace vantrel::fakes {

// The force-close box ticked or cleared and clicked, as the user does it.
inline void SetForceClose(App& app, FakeDesktop& desktop, bool on) {
  desktop.view.SetChecked(CheckBoxId::强制关闭_选择框, on);
  app.OnCheckBoxClicked(CheckBoxId::强制关闭_选择框);
}

// The leftover-process monitor started from 进程列表's menu ("开始监控"), as the user does.
// The switch's own log line and the menu are dropped, so a test reads what follows alone.
inline void StartLeftoverMonitoring(App& app, FakeDesktop& desktop) {
  constexpr int kStartMonitoringItem = 8;
  desktop.menus.choices = {kStartMonitoringItem};
  app.OnListRightClick(ListId::进程列表);
  EXPECT_EQ(desktop.menus.shown.back().at(kStartMonitoringItem).text, "开始监控");
  desktop.menus.shown.clear();
  desktop.menus.placements.clear();
  desktop.view.log.clear();
}

}  // namespace vantrel::fakes
