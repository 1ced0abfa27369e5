#pragma once
// Every text the main window and start-up show, as the user sees it.

namespace vantrel::text {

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

// The status bar panes' labels from the first refresh on.
inline constexpr const char* kPaneLabels[] = {"弹窗拦截：", "弹窗规则：", "拦截数量：", "进程监控：",
                                              "程序列表：", "残留进程：", "关闭次数："};

}  // namespace vantrel::text
