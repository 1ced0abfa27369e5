#include "popup/popup_monitor.h"

#include <optional>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "app/status_panel.h"
#include "popup/force_close.h"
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

// A window waiting for its force-close, or closed by the event pass just before (it may
// not have handled WM_CLOSE yet), has been dealt with already: a rule goes on to the next
// window it matches, so pop-ups in a row are not held up behind a stubborn one.
bool AlreadyDealtWith(const App& app, WindowHandle window) {
  return IsForceClosePending(app, window) || ActedOnByThePreviousEventPass(app, window);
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
  app.Ports().windowActions.PostClose(window);
  // No wait here: a pass that waited would hold up every tick, window event and modal loop
  // opened meanwhile. The window gets its second on the pending list instead.
  if (IsOn(app.Model().settings.强制关闭)) ScheduleForceClose(app, window);
}

void Intercept(App& app, const PopupRuleRow& rule, WindowHandle found) {
  const AppPorts& ports = app.Ports();
  const std::string title = rule.title == kUnknownTitle ? "" : rule.title;
  const WindowHandle window = CheckTarget(ports, rule, found);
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
  // Cleared however the pass ends: a flag left set would stop interception for good.
  struct PassEnd {
    bool& running;
    ~PassEnd() { running = false; }
  } passEnd{model.popupPassRunning};
  const AppPorts& ports = app.Ports();
  const TableModel& list = model.弹窗拦截列表;
  // Rows are acted on in order, each on the window its own look-up would find; one walk
  // of the desktop answers them all. A row whose window an earlier row of this pass has
  // just dealt with is matched again, with the rows after it, against the desktop
  // without that window.
  const std::size_t rows = list.RowCount();
  std::size_t next = 0;
  bool again = true;
  while (again && next < rows) {
    again = false;
    model.popupRuleIndex.Update(list, ports.windowLookup);
    std::vector<TopWindowName> desktop = ports.windowLookup.TopWindowNames();
    std::erase_if(desktop, [&](const TopWindowName& top) { return AlreadyDealtWith(app, top.window); });
    for (const RuleWindow& match : model.popupRuleIndex.Match(desktop, ports.windowLookup)) {
      if (match.row < next) continue;
      if (match.row >= rows) break;
      if (AlreadyDealtWith(app, match.window)) {
        next = match.row;
        again = true;
        break;
      }
      next = match.row + 1;
      Intercept(app, ReadRow(list, match.row), match.window);
    }
  }
}

std::string WindowSizeText(const WindowRect& rect) {
  return std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top);
}

}  // namespace vantrel
