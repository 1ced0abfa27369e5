#include "popup/popup_monitor.h"

#include <optional>

#include "app/app.h"
#include "app/settings.h"
#include "app/status_panel.h"
#include "popup/force_close.h"
#include "popup/instant_trigger.h"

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

// Found, of the right size, and (for a hide rule) visible: the window to act on, else 0.
WindowHandle FindTarget(const App& app, const PopupRuleRow& rule, const std::string& title) {
  const AppPorts& ports = app.Ports();
  // "未知窗口" stands for an untitled window; an empty cell matches anything.
  const std::optional<std::string> wantedTitle =
      rule.title == kUnknownTitle ? std::optional<std::string>("")
                                  : (rule.title.empty() ? std::nullopt : std::optional<std::string>(title));
  const std::optional<std::string> wantedClass =
      rule.className.empty() ? std::nullopt : std::optional<std::string>(rule.className);
  WindowHandle window = ports.windowLookup.FindTopWindow(wantedClass, wantedTitle, 0);
  // A window waiting for its force-close, or closed by the event pass just before (it may
  // not have handled WM_CLOSE yet), has been dealt with already: the rule goes on to the
  // next one, so pop-ups in a row are not held up behind a stubborn one.
  while (window != 0 && (IsForceClosePending(app, window) || ActedOnByThePreviousEventPass(app, window)))
    window = ports.windowLookup.FindTopWindow(wantedClass, wantedTitle, window);
  if (window == 0) return 0;
  if (rule.sizeText != kAnySize) {
    const std::optional<WindowRect> rect = ports.windowLookup.Rect(window);
    if (!rect || WindowSizeText(*rect) != rule.sizeText) return 0;
  }
  return window;
}

void Close(App& app, WindowHandle window) {
  app.Ports().windowActions.PostClose(window);
  // No wait here: a pass that waited would hold up every tick, window event and modal loop
  // opened meanwhile. The window gets its second on the pending list instead.
  if (IsOn(app.Model().settings.强制关闭)) ScheduleForceClose(app, window);
}

void Intercept(App& app, const PopupRuleRow& rule) {
  const AppPorts& ports = app.Ports();
  const std::string title = rule.title == kUnknownTitle ? "" : rule.title;
  const WindowHandle window = FindTarget(app, rule, title);
  if (window == 0) return;
  const std::string shown = title.empty() ? kUnknownTitle : title;
  if (rule.action == "隐藏") {
    if (!ports.windowLookup.IsVisible(window)) return;
    ports.windowActions.HideAsync(window);
    app.AppendLogLine("     隐藏弹窗 " + shown);
  } else {
    Close(app, window);
    app.AppendLogLine("     拦截弹窗 " + shown);
  }
  NoteInterceptedWindow(app, window);
  MainModel& model = app.Model();
  model.interceptionCount = IncrementCounter(model.interceptionCount);
  app.RefreshStatusPanel();
}

}  // namespace

void StartInterception(App& app) { SetInterception(app, 2000, kIntercepting, "     弹窗拦截 开启", true); }
void StopInterception(App& app) { SetInterception(app, 0, kNotStarted, "     弹窗拦截 关闭", true); }
void PauseInterception(App& app) { SetInterception(app, 0, kNotStarted, "     弹窗拦截 关闭", false); }
void ResumeInterception(App& app) { SetInterception(app, 1000, kIntercepting, "     弹窗拦截 开启", false); }

void RunInterceptionPass(App& app) {
  MainModel& model = app.Model();
  // A pass never dispatches messages now that force-close does not wait; should a port
  // ever do so, a nested pass is skipped rather than acting on the same window twice.
  if (model.popupPassRunning) return;
  model.popupPassRunning = true;
  const std::size_t rows = model.弹窗拦截列表.RowCount();
  for (std::size_t row = 0; row < rows; ++row) Intercept(app, ReadRow(model.弹窗拦截列表, row));
  model.popupPassRunning = false;
}

std::string WindowSizeText(const WindowRect& rect) {
  return std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top);
}

}  // namespace vantrel
