#include "popup/instant_trigger.h"

#include <algorithm>

#include "app/app.h"
#include "popup/popup_monitor.h"

namespace vantrel {

namespace {

bool InterceptionRunning(const App& app) { return app.Ports().timers.Period(TimerId::弹窗拦截监控) > 0; }

void Arm(App& app, int delayMs, bool followUp = false) {
  app.Model().instant.armed = true;
  app.Model().instant.armedForFollowUp = followUp;
  app.Ports().timers.SetPeriod(TimerId::即时拦截, delayMs);
}

}  // namespace

void OnForeignWindowEvent(App& app) {
  if (!InterceptionRunning(app)) return;
  InstantTriggerState& state = app.Model().instant;
  state.followUpPending = true;
  // A window of a burst must not wait for the previous window's follow-up.
  if (!state.armed || state.armedForFollowUp) Arm(app, kBurstDelayMs);
}

void OnInstantTimer(App& app) {
  InstantTriggerState& state = app.Model().instant;
  app.Ports().timers.SetPeriod(TimerId::即时拦截, 0);  // one shot
  state.armed = false;
  state.armedForFollowUp = false;
  if (!InterceptionRunning(app)) {
    state.followUpPending = false;
    return;
  }
  if (app.Model().popupPassRunning) {
    // Should a pass ever dispatch messages, the one due now would be skipped: try again
    // once that pass has finished.
    Arm(app, kBurstDelayMs);
    return;
  }
  const std::uint64_t now = app.Ports().clock.TickCount();
  if (now - state.windowStart >= 1000) {
    state.windowStart = now;
    state.passesInWindow = 0;
  }
  if (state.passesInWindow >= kMaxEventPassesPerSecond) {
    // Budget spent: wait for the next second; the timer pass runs meanwhile as always.
    Arm(app, static_cast<int>(state.windowStart + 1000 - now));
    return;
  }
  ++state.passesInWindow;
  const bool followUp = state.followUpPending;
  state.followUpPending = false;
  state.actedOnBefore = std::move(state.actedOn);
  state.actedOn.clear();
  state.collecting = true;
  RunInterceptionPass(app);
  state.collecting = false;
  if (state.armed || !InterceptionRunning(app)) return;
  if (!state.actedOn.empty()) {
    state.followUpPending = state.followUpPending || followUp;
    Arm(app, kBurstDelayMs);
  } else if (followUp) {
    Arm(app, kFollowUpDelayMs, true);
  }
}

bool ActedOnByThePreviousEventPass(const App& app, std::uint64_t window) {
  const InstantTriggerState& state = app.Model().instant;
  return state.collecting &&
         std::find(state.actedOnBefore.begin(), state.actedOnBefore.end(), window) != state.actedOnBefore.end();
}

void NoteInterceptedWindow(App& app, std::uint64_t window) {
  InstantTriggerState& state = app.Model().instant;
  if (state.collecting) state.actedOn.push_back(window);
}

void CancelInstantPasses(App& app) {
  InstantTriggerState& state = app.Model().instant;
  state.armed = false;
  state.armedForFollowUp = false;
  state.followUpPending = false;
  app.Ports().timers.SetPeriod(TimerId::即时拦截, 0);
}

}  // namespace vantrel
