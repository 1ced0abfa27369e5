#pragma once
// Interception the moment a window appears, not only at the next timer tick: window
// events schedule one ordinary pass soon after a burst, and one follow-up a little later
// for a pop-up that gets its title or shows itself a moment after it was created. A flood
// of windows is capped so that the program's processor time stays bounded.
#include <cstdint>

namespace vantrel {

class App;

inline constexpr int kBurstDelayMs = 15;      // lets a burst of events settle into one pass
inline constexpr int kFollowUpDelayMs = 150;  // the late title or late show
inline constexpr int kMaxEventPassesPerSecond = 8;

struct InstantTriggerState {
  bool armed = false;             // the one-shot timer is set
  bool armedForFollowUp = false;  // ...for the later look only, which a new event brings forward
  bool followUpPending = false;   // one more pass after the next one
  std::uint64_t windowStart = 0;  // start of the current one-second budget
  int passesInWindow = 0;
};

// A top-level window of another program was created, shown or renamed.
void OnForeignWindowEvent(App& app);
// The one-shot timer 即时拦截 fired.
void OnInstantTimer(App& app);
// Interception stopped or paused: nothing more is scheduled.
void CancelInstantPasses(App& app);

}  // namespace vantrel
