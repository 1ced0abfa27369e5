#include "popup/instant_trigger.h"

#include "app/app.h"
#include "popup/popup_monitor.h"

namespace vantrel {

namespace {

bool InterceptionRunning(const App& app) { return app.Ports().timers.Period(TimerId::弹窗拦截监控) > 0; }

void Arm(App& app, int delayMs) {
  app.Model().instant.armed = true;
  app.Ports().timers.SetPeriod(TimerId::即时拦截, delayMs);
}

}  // namespace

void OnForeignWindowEvent(App& app) {
  if (!InterceptionRunning(app)) return;
  InstantTriggerState& state = app.Model().instant;
  state.followUpPending = true;
  if (!state.armed) Arm(app, kBurstDelayMs);
}

void OnInstantTimer(App& app) {
  InstantTriggerState& state = app.Model().instant;
  app.Ports().timers.SetPeriod(TimerId::即时拦截, 0);  // one shot
  state.armed = false;
  if (!InterceptionRunning(app)) {
    state.followUpPending = false;
    return;
  }
  if (app.Model().popupPassRunning) {
    // A pass is waiting for a window to close (up to a second when force-closing) and
    // dispatches meanwhile: a pass now would be skipped, and the window that raised the
    // event would wait for the next timer tick. Try again once that pass has finished.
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
  RunInterceptionPass(app);
  if (followUp && !state.armed && InterceptionRunning(app)) Arm(app, kFollowUpDelayMs);
}

void CancelInstantPasses(App& app) {
  InstantTriggerState& state = app.Model().instant;
  state.armed = false;
  state.followUpPending = false;
  app.Ports().timers.SetPeriod(TimerId::即时拦截, 0);
}

}  // namespace vantrel
