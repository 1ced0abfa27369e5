#pragma once
// Where the main window's controls sit, in pixels at 96 DPI; the Win32 side scales them.
// Places inside a tab are measured from the tab control's top-left corner.
#include <span>

#include "platform/geometry.h"

namespace vantrel {

inline constexpr int kMainWindowWidth = 1070;
inline constexpr int kMainWindowHeight = 570;
inline constexpr Rect kTabControlPlace{0, 0, 1224, 521};
inline constexpr Rect kStatusBarPlace{0, 510, 1044, 20};
inline constexpr int kStatusPaneWidth = 152;

enum class ControlKind { ListView, LogEdit, Label, CheckBox, Button, TextEdit };

// Which tab a control belongs to, in tab order.
enum class Tab { 弹窗拦截, 程序列表, 残留进程, 监控记录, 设置中心, 使用教程, 更新日志 };
inline constexpr int kTabCount = 7;

struct ControlPlace {
  int id;              // control identifier; labels share the static id
  ControlKind kind;
  Tab tab;
  Rect place;
  const char* caption;  // labels, check boxes and buttons
};

std::span<const ControlPlace> MainWindowControls();

// A place already scaled to the DPI, for a window `dx` pixels wider and `dy` higher than the
// layout's scaled size (less when it was shrunk to fit the screen, more when maximised):
// the tab control, the lists and the text boxes follow the window's size, so they are seen
// whole with their scroll bars; the status bar stays at the bottom; the rest keep their
// places. Sizes never go below zero.
Rect PlaceForWindowSize(ControlKind kind, const Rect& scaled, int dx, int dy);
// The same for the two places outside the table.
Rect TabControlForWindowSize(const Rect& scaled, int dx, int dy);
Rect StatusBarForWindowSize(const Rect& scaled, int dx, int dy);
// The layout's places are wider than the window's client area and reach under the status
// bar: a place as it is shown, cut at the client's right edge and at `bottom` (the status
// bar's top), so no list hides its scroll bars past the edge or under the status bar.
Rect WithinClient(const Rect& place, int clientWidth, int bottom);

}  // namespace vantrel
