#pragma once
// Interception the moment a window appears, not only at the next timer tick: window
// events schedule one ordinary pass soon after a burst, and one follow-up a little later
// for a pop-up that gets its title or shows itself a moment after it was created. A flood
// of windows is capped so that the program's processor time stays bounded.
#include <cstdint>

#include "platform/clock.h"
#include "platform/timers.h"

namespace vantrel {

inline constexpr int kBurstDelayMs = 15;      // lets a burst of events settle into one pass
inline constexpr int kFollowUpDelayMs = 150;  // the late title or late show
// Enough for a burst of pop-ups of one rule, which takes a pass each (a pass acts once per
// rule), with a pass over a hundred rules costing a few milliseconds.
inline constexpr int kMaxEventPassesPerSecond = 16;

// The pass an event schedules.
class InterceptionPass {
 public:
  virtual ~InterceptionPass() = default;
  virtual bool PassRunning() const = 0;
  virtual void RunPass() = 0;
};

struct InstantTriggerState {
  bool armed = false;             // the one-shot timer is set
  bool armedForFollowUp = false;  // ...for the later look only, which a new event brings forward
  // An event pass that acted on a window is followed at once by another, since a rule acts
  // on one window per pass and more of a burst may wait behind it. (That next pass passes
  // over the windows just acted on, which may still be closing.)
  bool collecting = false;
  bool actedOn = false;
  bool followUpPending = false;   // one more pass after the next one
  std::uint64_t windowStart = 0;  // start of the current one-second budget
  int passesInWindow = 0;
};

class InstantTrigger {
 public:
  InstantTrigger(Timers& timers, const Clock& clock, InterceptionPass& pass)
      : m_timers(timers), m_clock(clock), m_pass(pass) {}

  // A top-level window of another program was created, shown or renamed.
  void OnForeignWindowEvent();
  // The one-shot timer 即时拦截 fired.
  void OnTimer();
  // Interception stopped or paused: nothing more is scheduled.
  void Cancel();
  // The pass acted on a window (noted only during an event pass).
  void NoteInterception();

 private:
  bool InterceptionRunning() const;
  void Arm(int delayMs, bool followUp = false);

  Timers& m_timers;
  const Clock& m_clock;
  InterceptionPass& m_pass;
  InstantTriggerState m_state;
};

}  // namespace vantrel
