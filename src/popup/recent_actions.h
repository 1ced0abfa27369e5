#pragma once
// The windows a pass has just closed or hidden. A window handles WM_CLOSE (or the hide)
// when its owner next reads its messages, which on a loaded machine may be after the next
// pass: that one can come 15 ms later, from a window event. Until the grace has passed such
// a window is not acted on again; one still there after it is a stubborn window, and every
// pass acts on it again (told once: ToldCloses).
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/window_ports.h"

namespace vantrel {

// Shorter than the shortest timer period (1 s after a resume), so that a timer pass always
// acts on a window that stayed since the previous one.
inline constexpr int kClosingGraceMs = 500;

class RecentActions {
 public:
  explicit RecentActions(const Clock& clock) : m_clock(clock) {}

  // A pass starts: the windows the passes before it acted on count, what is past its grace
  // is dropped (which keeps the list a burst long).
  void BeginPass();
  // This pass acted on the window. It counts at once: a later rule of the same pass goes
  // on to the next window it would take, so one window is acted on, logged and counted
  // once, on the first rule that took it.
  void Note(WindowHandle window);
  // Asked for every window of every pass: the short lists first, the clock only for a hit.
  bool StillClosing(WindowHandle window) const;
  // The user took the window back: it is no longer being dealt with.
  void Forget(WindowHandle window);

 private:
  struct Action {
    WindowHandle window = 0;
    std::uint64_t tick = 0;
  };
  bool Within(const Action& action, std::uint64_t now) const { return now - action.tick < kClosingGraceMs; }

  const Clock& m_clock;
  std::vector<Action> m_actions, m_thisPass;
};

}  // namespace vantrel
