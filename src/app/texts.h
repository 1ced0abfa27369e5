#pragma once
// Every text the main window and start-up show, as the user sees it.

#include "vantrel_version.h"

namespace vantrel::text {

inline constexpr const char* kWindowTitle = "KQX Vantrel " VANTREL_VERSION;
inline constexpr const char* kMessageCaption = "信息：";
inline constexpr const char* kInstanceEventName = "Vantrel，拦截弹窗广告，终结残留进程";

// The tutorial buttons, followed by the page's path.
inline constexpr const char* kTutorialNotOpened = "无法打开使用教程，请用浏览器打开：\r\n";
inline constexpr const char* kTutorialMissing = "找不到使用教程：\r\n";

inline constexpr const char* kCreateDatabaseFailed = "创建数据库失败";
inline constexpr const char* kConnectDatabaseFailed = "数据库连接失败";
// The elevated copy for strong interception was refused: the program goes on without it.
inline constexpr const char* kElevationRefused = "未能获取管理员权限，强力拦截暂未生效，软件将以普通权限继续运行";
inline constexpr const char* kLogElevationRefused = "     强力拦截 未获取管理员权限，以普通权限运行";

inline constexpr const char* kConfigOuterFolder = "软件配置";
inline constexpr const char* kConfigFolder = "软件配置\\Vantrel";
inline constexpr const char* kSettingsFile = "软件配置\\Vantrel\\配置文本.ini";
inline constexpr const char* kDatabaseFile = "软件配置\\Vantrel\\Orvane数据库.mdb";

inline constexpr const char* kTabCaptions[] = {"弹窗拦截", "程序列表", "残留进程", "监控记录",
                                               "设置中心", "使用教程", "更新日志"};

inline constexpr const char* kLabelAutostart = "开机自启：";
inline constexpr const char* kLabelCloseButton = "关闭按钮：";
inline constexpr const char* kLabelInterception = "拦截设置：";
inline constexpr const char* kLabelEnhancement = "软件增强：";

// Status bar panes as the window is created, and their labels from the first refresh on.
inline constexpr const char* kInitialPanes[] = {"弹窗拦截：", "拦截规则：", "拦截数量：0", "进程监控：",
                                                "软件管理：", "残留进程：", "关闭次数：0"};
inline constexpr const char* kPaneLabels[] = {"弹窗拦截：", "弹窗规则：", "拦截数量：", "进程监控：",
                                              "程序列表：", "残留进程：", "关闭次数："};

}  // namespace vantrel::text
