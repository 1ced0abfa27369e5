#include "platform/main_layout.h"

#include <algorithm>

#include "platform/control_ids.h"

namespace vantrel {

namespace {

constexpr int kLabelId = -1;

constexpr ControlPlace kControls[] = {
    {kIdPopupList, ControlKind::ListView, Tab::弹窗拦截, {0, 20, 1065, 500}, ""},
    {kIdProcessList, ControlKind::ListView, Tab::程序列表, {0, 20, 1065, 500}, ""},
    {kIdResidualList, ControlKind::ListView, Tab::残留进程, {0, 20, 1065, 500}, ""},
    {kIdActivityLog, ControlKind::LogEdit, Tab::监控记录, {0, 20, 1064, 499}, ""},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 50, 60, 25}, "开机自启："},
    {kIdAutostartBox, ControlKind::CheckBox, Tab::设置中心, {100, 50, 476, 25},
     " 开机自动运行（Windows 10 系统 请以管理员身份运行此软件，否则将设置失败）"},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 90, 60, 25}, "关闭按钮："},
    {kIdTrayBox, ControlKind::CheckBox, Tab::设置中心, {100, 90, 400, 25}, " 最小化到托盘（点击关闭按钮，不退出）"},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 130, 60, 25}, "拦截设置："},
    {kIdPopupBox, ControlKind::CheckBox, Tab::设置中心, {100, 130, 270, 25},
     " 弹窗拦截（软件启动时，自动开启拦截监控）"},
    {kIdProcessBox, ControlKind::CheckBox, Tab::设置中心, {400, 130, 300, 25},
     " 进程终结（软件启动时，自动开启进程监控）"},
    {kLabelId, ControlKind::Label, Tab::设置中心, {30, 170, 60, 25}, "软件增强："},
    {kIdForceCloseBox, ControlKind::CheckBox, Tab::设置中心, {100, 170, 276, 25},
     " 强制关闭 (弹窗无法正常拦截，将强制关闭）"},
    {kIdStrongBox, ControlKind::CheckBox, Tab::设置中心, {400, 170, 476, 25},
     " 强力拦截（获取管理员权限，Win8、Win10 建议勾选此项，可拦截无法关闭的弹窗）"},
    {kIdButton1, ControlKind::Button, Tab::使用教程, {250, 50, 200, 50}, "广告弹窗拦截（视频教程）"},
    {kIdButton2, ControlKind::Button, Tab::使用教程, {600, 48, 200, 50}, "关闭残留进程（视频教程）"},
    {kIdHelpText, ControlKind::TextEdit, Tab::使用教程, {-1, 130, 1066, 390}, ""},
    {kIdHistoryText, ControlKind::TextEdit, Tab::更新日志, {-1, 20, 1065, 499}, ""},
};

}  // namespace

std::span<const ControlPlace> MainWindowControls() { return kControls; }

namespace {

Rect Stretched(const Rect& r, int dx, int dy) {
  return {r.left, r.top, std::max(0, r.width + dx), std::max(0, r.height + dy)};
}

}  // namespace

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

Rect StatusBarForWindowSize(const Rect& scaled, int dx, int dy) {
  return {scaled.left, scaled.top + dy, std::max(0, scaled.width + dx), scaled.height};
}

}  // namespace vantrel
