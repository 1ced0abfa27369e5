#include "popup/popup_monitor.h"

#include <optional>

#include "app/app.h"
#include "app/settings.h"
#include "app/status_panel.h"
#include "popup/instant_trigger.h"
#include "popup/popup_match.h"

namespace vantrel {

namespace {

constexpr const char* kIntercepting = "拦截中";
constexpr const char* kNotStarted = "未开启";
constexpr const char* kUnknownTitle = "未知窗口";
constexpr const char* kAnySize = "0 x 0";

void SetInterception(App& app, int period, const char* state, const char* message, bool refresh) {
  app.Ports().timers.SetPeriod(TimerId::弹窗拦截监控, period);
  if (period == 0) CancelInstantPasses(app);
  app.Model().popupMonitorState = state;
  app.AppendLogLine(message);
  if (refresh) app.RefreshStatusPanel();
}

// One row's values, copied: a pass that waits must keep acting on what it read even when
// the list is reloaded meanwhile.
struct PopupRuleRow {
  std::string title, className, sizeText, action;
};

PopupRuleRow ReadRow(const TableModel& list, std::size_t row) {
  return {list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3), list.Cell(row, 4)};
}

// The window the rule's look-up found, when it has the rule's size and (for a hide rule)
// is visible: the window to act on, else 0.
WindowHandle CheckTarget(const AppPorts& ports, const PopupRuleRow& rule, WindowHandle window) {
  if (window == 0) return 0;
  if (rule.sizeText != kAnySize) {
    const std::optional<WindowRect> rect = ports.windowLookup.Rect(window);
    if (!rect || WindowSizeText(*rect) != rule.sizeText) return 0;
  }
  return window;
}

void Close(App& app, WindowHandle window) {
  const AppPorts& ports = app.Ports();
  ports.windowActions.PostClose(window);
  if (!IsOn(app.Model().settings.强制关闭)) return;
  // A second for the window to close by itself, cut short once it has: a pass that waits
  // holds up the next one, and pop-ups often come in a row.
  constexpr int kForceCloseWaitMs = 1000;
  constexpr int kSliceMs = 50;
  for (int waited = 0; waited < kForceCloseWaitMs && ports.windowLookup.Exists(window); waited += kSliceMs)
    ports.eventLoop.WaitDispatching(kSliceMs);
  if (ports.windowLookup.Exists(window)) ports.windowActions.ForceClose(window);
}

// True when events were dispatched meanwhile, so the desktop and the list may have changed.
bool Intercept(App& app, const PopupRuleRow& rule, WindowHandle found) {
  const AppPorts& ports = app.Ports();
  const std::string title = rule.title == kUnknownTitle ? "" : rule.title;
  const WindowHandle window = CheckTarget(ports, rule, found);
  if (window == 0) return false;
  bool dispatched = false;
  const std::string shown = title.empty() ? kUnknownTitle : title;
  if (rule.action == "隐藏") {
    if (!ports.windowLookup.IsVisible(window)) return false;
    ports.windowActions.HideAsync(window);
    app.AppendLogLine("     隐藏弹窗 " + shown);
  } else {
    Close(app, window);
    dispatched = IsOn(app.Model().settings.强制关闭);
    app.AppendLogLine("     拦截弹窗 " + shown);
  }
  MainModel& model = app.Model();
  model.interceptionCount = IncrementCounter(model.interceptionCount);
  app.RefreshStatusPanel();
  return dispatched;
}

}  // namespace

void StartInterception(App& app) { SetInterception(app, 2000, kIntercepting, "     弹窗拦截 开启", true); }
void StopInterception(App& app) { SetInterception(app, 0, kNotStarted, "     弹窗拦截 关闭", true); }
void PauseInterception(App& app) { SetInterception(app, 0, kNotStarted, "     弹窗拦截 关闭", false); }
void ResumeInterception(App& app) { SetInterception(app, 1000, kIntercepting, "     弹窗拦截 开启", false); }

void RunInterceptionPass(App& app) {
  MainModel& model = app.Model();
  // A tick that arrives while a pass waits for a window to close is skipped: the running
  // pass will reach every rule, and a nested one would act on the same window twice.
  if (model.popupPassRunning) return;
  model.popupPassRunning = true;
  const AppPorts& ports = app.Ports();
  const TableModel& list = model.弹窗拦截列表;
  // Rows are acted on in order, each on the window its own look-up would find; one walk
  // of the desktop answers them all. After a wait that dispatched events, the rows left
  // are matched again against the desktop and the list as they are then.
  const std::size_t rows = list.RowCount();
  std::size_t next = 0;
  bool again = true;
  while (again && next < rows) {
    again = false;
    model.popupRuleIndex.Update(list, ports.windowLookup);
    const std::vector<RuleWindow> found =
        model.popupRuleIndex.Match(ports.windowLookup.TopWindowNames(), ports.windowLookup);
    for (const RuleWindow& match : found) {
      if (match.row < next) continue;
      if (match.row >= rows) break;
      next = match.row + 1;
      if (Intercept(app, ReadRow(list, match.row), match.window)) {
        again = true;
        break;
      }
    }
  }
  model.popupPassRunning = false;
}

std::string WindowSizeText(const WindowRect& rect) {
  return std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top);
}

}  // namespace vantrel
