#pragma once
// What the review of imported rules says about each concern, as the user sees it; the
// concern's subject (a class, a name, a path) follows the text.

namespace vantrel::text {

inline constexpr const char* kConcernNetworkSource = "来源路径位于网络位置，显示规则时不会打开它：";
inline constexpr const char* kConcernDeviceSource = "来源路径指向设备，显示规则时不会打开它：";
inline constexpr const char* kConcernNetworkPath = "文件路径位于网络位置，显示规则时不会打开它：";
inline constexpr const char* kConcernDevicePath = "文件路径指向设备，显示规则时不会打开它：";
inline constexpr const char* kConcernProtected = "指定了受保护的系统进程，它不会被结束：";
inline constexpr const char* kConcernWouldEnd = "主程序未运行，监控开启后将立即结束正在运行的进程：";
inline constexpr const char* kConcernIgnoredName = "子进程名无效，将被忽略：";
inline constexpr const char* kConcernBadPath = "路径无效，将被忽略：";
inline constexpr const char* kConcernShellClass = "窗口类名属于系统桌面或任务栏，受保护，不会拦截：";
// The class of the Start menu's, search's and the store apps' windows: the shell's are
// protected, and a rule on it would reach every store app.
inline constexpr const char* kConcernCoreWindowClass =
    "窗口类名属于开始菜单、搜索等系统界面（受保护，不会拦截），应用商店的应用也都使用它：";
inline constexpr const char* kConcernOwnClass = "窗口类名属于 Vantrel 自己的窗口，受保护，不会拦截：";

}  // namespace vantrel::text
