#pragma once
// Force-close without waiting: a window that was sent WM_CLOSE while force-close is on
// waits on a list with its deadline, and a one-shot timer force-closes it then if it is
// still there. A pass never waits, so menus, message boxes and editors opened meanwhile
// cannot hold interception up, and pop-ups in a row do not queue behind a stubborn one.
#include <cstdint>
#include <vector>

#include "platform/window_ports.h"

namespace vantrel {

class App;

inline constexpr int kForceCloseGraceMs = 1000;  // the time a window gets to close by itself

struct PendingForceClose {
  WindowHandle window = 0;
  std::uint32_t processId = 0;  // a handle reused by another program's window is not ours to force
  std::uint64_t deadline = 0;   // tick count
};

struct ForceCloseState {
  std::vector<PendingForceClose> pending;  // in the order of their deadlines
};

// WM_CLOSE was just posted to `window`: force it a second from now unless it is gone.
void ScheduleForceClose(App& app, WindowHandle window);
bool IsForceClosePending(const App& app, WindowHandle window);
// The timer 强制关闭 fired: windows past their deadline are forced, windows gone are forgotten.
void OnForceCloseTimer(App& app);

}  // namespace vantrel
