#pragma once
// Force-close without waiting: a window that was sent WM_CLOSE while force-close is on
// waits on a list with its deadline, and a one-shot timer force-closes it then if it is
// still there. A pass never waits, so menus, message boxes and editors opened meanwhile
// cannot hold interception up, and pop-ups in a row do not queue behind a stubborn one.
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/timers.h"
#include "platform/window_ports.h"

namespace vantrel {

inline constexpr int kForceCloseGraceMs = 1000;  // the time a window gets to close by itself

struct PendingForceClose {
  WindowHandle window = 0;
  std::uint32_t processId = 0;  // a handle reused by another program's window is not ours to force
  std::uint64_t deadline = 0;   // tick count
};

struct ForceClosePorts {
  Timers& timers;
  const Clock& clock;
  const WindowLookup& windowLookup;
  const WindowInspection& windowInspection;
  WindowActions& windowActions;
};

class ForceCloser {
 public:
  explicit ForceCloser(ForceClosePorts ports) : m_ports(ports) {}

  // WM_CLOSE was just posted to `window`: force it a second from now unless it is gone.
  void Schedule(WindowHandle window);
  bool IsPending(WindowHandle window) const;
  // The user took the window back before its second was up: it is not forced.
  void Cancel(WindowHandle window);
  // The timer 强制关闭 fired: windows past their deadline are forced, windows gone are forgotten.
  void OnTimer();

 private:
  void ArmForEarliest(std::uint64_t now);
  bool StillThere(const PendingForceClose& entry) const;
  void AskAgainLater(PendingForceClose entry, std::uint64_t now);

  ForceClosePorts m_ports;
  std::vector<PendingForceClose> m_pending;
};

}  // namespace vantrel
