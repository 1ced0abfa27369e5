#include "popup/instant_trigger.h"

namespace vantrel {

bool InstantTrigger::InterceptionRunning() const { return m_timers.Period(TimerId::弹窗拦截监控) > 0; }

void InstantTrigger::Arm(int delayMs, bool followUp) {
  m_state.armed = true;
  m_state.armedForFollowUp = followUp;
  m_timers.SetPeriod(TimerId::即时拦截, delayMs);
}

void InstantTrigger::OnForeignWindowEvent() {
  if (!InterceptionRunning()) return;
  m_state.followUpPending = true;
  // A window of a burst must not wait for the previous window's follow-up.
  if (!m_state.armed || m_state.armedForFollowUp) Arm(kBurstDelayMs);
}

void InstantTrigger::OnTimer() {
  InstantTriggerState& state = m_state;
  m_timers.SetPeriod(TimerId::即时拦截, 0);  // one shot
  state.armed = false;
  state.armedForFollowUp = false;
  if (!InterceptionRunning()) {
    state.followUpPending = false;
    return;
  }
  if (m_pass.PassRunning()) {
    // Should a pass ever dispatch messages, the one due now would be skipped: try again
    // once that pass has finished.
    Arm(kBurstDelayMs);
    return;
  }
  const std::uint64_t now = m_clock.TickCount();
  if (now - state.windowStart >= 1000) {
    state.windowStart = now;
    state.passesInWindow = 0;
  }
  if (state.passesInWindow >= kMaxEventPassesPerSecond) {
    // Budget spent: wait for the next second; the timer pass runs meanwhile as always.
    Arm(static_cast<int>(state.windowStart + 1000 - now));
    return;
  }
  ++state.passesInWindow;
  const bool followUp = state.followUpPending;
  state.followUpPending = false;
  state.actedOn = false;
  state.collecting = true;
  m_pass.RunPass();
  state.collecting = false;
  if (state.armed || !InterceptionRunning()) return;
  if (state.actedOn) {
    state.followUpPending = state.followUpPending || followUp;
    Arm(kBurstDelayMs);
  } else if (followUp) {
    Arm(kFollowUpDelayMs, true);
  }
}

void InstantTrigger::NoteInterception() {
  if (m_state.collecting) m_state.actedOn = true;
}

void InstantTrigger::Cancel() {
  m_state.armed = false;
  m_state.armedForFollowUp = false;
  m_state.followUpPending = false;
  m_timers.SetPeriod(TimerId::即时拦截, 0);
}

}  // namespace vantrel
