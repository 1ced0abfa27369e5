#pragma once
// The texts the windows show by themselves: the main window's title, tabs and first status
// panes, the message boxes' caption, the tray icon's tip until the logic sets it, and the
// static texts of the tabs "使用教程" and "更新日志".
#include "vantrel_version.h"

namespace vantrel::text {

inline constexpr const char* kWindowTitle = "KQX Vantrel " VANTREL_VERSION;
inline constexpr const char* kMessageCaption = "信息：";
inline constexpr const char* kInitialTrayTip = "Vantrel";

// The grey line an empty list shows, in the lists' order (弹窗拦截列表, 进程列表, 程序终结列表).
inline constexpr const char* kEmptyListHints[] = {
    "还没有规则：在此处单击右键，选择“添加规则”，再把捕获图标拖到广告窗口上",
    "还没有规则：在此处单击右键，选择“添加数据”，再把捕获图标拖到主程序的窗口上",
    "在“程序列表”中添加规则后，这里列出各规则的子进程",
};

inline constexpr const char* kTabCaptions[] = {"弹窗拦截", "程序列表", "残留进程", "监控记录",
                                               "设置中心", "使用教程", "更新日志"};

// The status bar panes as the window is created; the logic rewrites them from the first refresh on.
inline constexpr const char* kInitialPanes[] = {"弹窗拦截：", "拦截规则：", "拦截数量：0", "进程监控：",
                                                "软件管理：", "残留进程：", "关闭次数：0"};

inline constexpr const char* kHelpText =
    "\r\n"
    " 软件主要用于 拦截弹窗广告 和 关闭残留进程 （不支持拦截浏览器和视频播放器广告）\r\n"
    "\r\n"
    " 使用中遇到问题或有任何建议，欢迎在本软件的项目主页提交问题反馈，我们会尽快回复。\r\n"
    "\r\n"
    " 本软件不提供任何 弹窗拦截规则 和 残留进程列表，请按照自己的需求，获取添加 "
    "（由于服务器已到期，所以软件暂未加入 自动检查更新 功能）\r\n"
    "\r\n"
    " ";

inline constexpr const char* kVersionHistory =
    "\r\n"
    " 1.2.0\r\n"
    "   - 规则改存于 SQLite 数据库，旧版本的规则在首次启动时自动迁移。\r\n"
    "   - 界面文字全部使用 Unicode，任何系统语言下均可正常显示和匹配窗口标题。\r\n"
    "   - 没有 D、E、F、G 盘时，配置保存在用户的本地应用数据文件夹。\r\n"
    "\r\n"
    " 1.1.0\r\n"
    "   - 新增残留进程监控：主程序关闭后，自动结束其遗留的子进程。\r\n"
    "\r\n"
    " 1.0.0\r\n"
    "   - 首个版本：拖动图标捕获广告窗口，定时关闭或隐藏匹配的弹窗。\r\n";

}  // namespace vantrel::text
