/*
 * Holds the main window's fixed table of controls at 96 DPI and the rules that move and resize
 * them when the window's size differs from the layout's. MainWindowControls exposes the table.
 * Scaled places pass through PlaceForWindowSize or the tab-control and status-bar variants.
 * WithinClient then cuts a result at the client's right edge and at the status bar's top.
 */
#include "platform/main_layout.h"

#include <algorithm>

#include "platform/control_ids.h"
#include "platform/platform_texts.h"

namespace vantrel {

namespace {

constexpr int kLabelId = -1;

// Settings rows are 40 pixels apart (tops 50 to 210), with each label at x 30 and its first check
// box at x 100; a second box on a row starts at x 400.
constexpr ControlPlace kControls[] = {
    {kIdPopupList, ControlKind::ListView, Tab::弹窗拦截, {0, 20, 1065, 500}, ""},
    {kIdProcessList, ControlKind::ListView, Tab::程序列表, {0, 20, 1065, 500}, ""},
    {kIdResidualList, ControlKind::ListView, Tab::残留进程, {0, 20, 1065, 500}, ""},
    {kIdActivityLog, ControlKind::LogEdit, Tab::监控记录, {0, 20, 1064, 499}, ""},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 50, 60, 25}, text::kAutostartLabel},
    {kIdAutostartBox, ControlKind::CheckBox, Tab::设置中心, {100, 50, 476, 25}, text::kAutostartBoxCaption},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 90, 60, 25}, text::kCloseButtonLabel},
    {kIdTrayBox, ControlKind::CheckBox, Tab::设置中心, {100, 90, 400, 25}, text::kTrayBoxCaption},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 130, 60, 25}, text::kMonitorsLabel},
    {kIdPopupBox, ControlKind::CheckBox, Tab::设置中心, {100, 130, 270, 25}, text::kPopupBoxCaption},
    {kIdProcessBox, ControlKind::CheckBox, Tab::设置中心, {400, 130, 300, 25}, text::kProcessBoxCaption},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 170, 60, 25}, text::kEnhancementsLabel},
    {kIdForceCloseBox, ControlKind::CheckBox, Tab::设置中心, {100, 170, 276, 25}, text::kForceCloseBoxCaption},
    {kIdStrongBox, ControlKind::CheckBox, Tab::设置中心, {400, 170, 476, 25}, text::kStrongBoxCaption},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 210, 60, 25}, text::kHoldBackLabel},
    {kIdHoldBackBox, ControlKind::CheckBox, Tab::设置中心, {100, 210, 476, 25}, text::kHoldBackBoxCaption},
    {kIdButton1, ControlKind::Button, Tab::使用教程, {250, 50, 200, 50}, text::kPopupTutorialButton},
    {kIdButton2, ControlKind::Button, Tab::使用教程, {600, 48, 200, 50}, text::kProcessTutorialButton},
    {kIdHelpText, ControlKind::TextEdit, Tab::使用教程, {-1, 130, 1066, 390}, ""},
    {kIdHistoryText, ControlKind::TextEdit, Tab::更新日志, {-1, 20, 1065, 499}, ""},
};

}  // namespace

std::span<const ControlPlace> MainWindowControls() { return kControls; }

namespace {

// Only the sizes are clamped at zero, and the position is kept: a width of 1065 with dx = -1200
// becomes 0, not -135.
Rect Stretched(const Rect& r, int dx, int dy) {
  return {r.left, r.top, std::max(0, r.width + dx), std::max(0, r.height + dy)};
}

}  // namespace

// Only the list views and the two kinds of edit boxes grow or shrink; labels, check boxes and
// buttons get their scaled place back unchanged, whatever dx and dy are.
Rect PlaceForWindowSize(ControlKind kind, const Rect& scaled, int dx, int dy) {
  switch (kind) {
    case ControlKind::ListView:
    case ControlKind::LogEdit:
    case ControlKind::TextEdit: return Stretched(scaled, dx, dy);
    case ControlKind::Label:
    case ControlKind::CheckBox:
    case ControlKind::Button: break;
  }
  return scaled;
}

Rect TabControlForWindowSize(const Rect& scaled, int dx, int dy) { return Stretched(scaled, dx, dy); }

// A list at left 0 with width 1065, in a client 1000 wide, gets width 1000; one at top 20 with
// height 500 and bottom 480 gets height 460. A place starting past the edge gets a size of 0.
Rect WithinClient(const Rect& place, int clientWidth, int bottom) {
  return {place.left, place.top, std::max(0, std::min(place.width, clientWidth - place.left)),
          std::max(0, std::min(place.height, bottom - place.top))};
}

// The status bar moves down by dy and keeps its height, while its width follows dx as the tab
// control's does.
Rect StatusBarForWindowSize(const Rect& scaled, int dx, int dy) {
  return {scaled.left, scaled.top + dy, std::max(0, scaled.width + dx), scaled.height};
}

}  // namespace vantrel
