#pragma once
// The windows a close rule has been logged and counted for. A window that ignores WM_CLOSE
// (force-close off, or a force that failed) is sent it again at every pass, but the log and
// "拦截数量" say it once: a stubborn window would otherwise write a line and a hit every
// pass, thousands an hour, for one window that was never closed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window_ports.h"

namespace vantrel {

// At this many, the windows that have gone are dropped before another is added.
inline constexpr std::size_t kToldClosesChecked = 64;
// What is remembered at most (a rule that closes hundreds of stubborn windows): the oldest go.
inline constexpr std::size_t kToldClosesKept = 1024;

class ToldCloses {
 public:
  ToldCloses(const WindowLookup& lookup, const WindowInspection& inspection)
      : m_lookup(lookup), m_inspection(inspection) {}

  // A close rule has just posted WM_CLOSE to the window: true the first time for this
  // window, false when it was told before and is the same window still (same program).
  bool FirstTime(WindowHandle window);
  // The user took the window back: a later close of it is news again.
  void Forget(WindowHandle window);

 private:
  struct Told {
    WindowHandle window = 0;
    std::uint32_t processId = 0;
  };
  const WindowLookup& m_lookup;
  const WindowInspection& m_inspection;
  std::vector<Told> m_told;  // oldest first
  std::size_t m_checkAt = kToldClosesChecked;
};

}  // namespace vantrel
