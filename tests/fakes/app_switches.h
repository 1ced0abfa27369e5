#pragma once
// The settings and monitor switches of a whole App set the way the user or start-up sets
// them, for the tests of the main window's wiring.
#include "app/app.h"
#include "fakes/fake_desktop.h"

namespace vantrel::fakes {

// The force-close box ticked or cleared and clicked, as the user does it.
inline void SetForceClose(App& app, FakeDesktop& desktop, bool on) {
  desktop.view.SetChecked(CheckBoxId::强制关闭_选择框, on);
  app.OnCheckBoxClicked(CheckBoxId::强制关闭_选择框);
}

// As start-up leaves the leftover-process monitor when its setting is on: monitoring, the
// count at 0. The switch's own log line is dropped, so a test reads what follows alone.
inline void StartLeftoverMonitoring(App& app, FakeDesktop& desktop) {
  app.Leftovers().StartProcessMonitoring();
  app.Leftovers().StartCounting();
  desktop.view.log.clear();
}

}  // namespace vantrel::fakes
