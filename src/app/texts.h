#pragma once
// Every text the main window, start-up, the settings, the tray, the rule review and the
// rule files' export and import show, as the user sees it. The messages about a bad rule
// file itself come from DescribeRulePackError.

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
// A copy whose folder a standard user can change (installed for one user, or portable) is
// never run elevated: any program of the user could replace what would then run as administrator.
inline constexpr const char* kStrongNeedsAllUsers =
    "强力拦截需要为所有用户安装的 Vantrel：此副本所在的文件夹普通用户也能修改，不能以管理员权限运行。软件将以普通权限继续运行";
inline constexpr const char* kLogStrongNeedsAllUsers = "     强力拦截 需要为所有用户安装，以普通权限运行";
inline constexpr const char* kLogHoldBackFailed = "     预先拦截 未能启用，弹窗仍在显示后拦截";
// The shared block the hook reads existed before the program made it: someone else's, whose
// rules the hook must not obey.
inline constexpr const char* kLogHoldBackBlockTaken = "     预先拦截 未能启用：共享规则块已被其他程序占用，弹窗仍在显示后拦截";
// Run elevated from a folder a standard user can change, the library the hook loads into
// other programs, elevated ones included, could have been replaced by any program of the user.
inline constexpr const char* kHoldBackNeedsAllUsers =
    "预先拦截需要为所有用户安装的 Vantrel：此副本所在的文件夹普通用户也能修改，以管理员权限运行时不能将其中的文件载入其他程序。弹窗仍在显示后拦截";
inline constexpr const char* kLogHoldBackNeedsAllUsers = "     预先拦截 需要为所有用户安装，弹窗仍在显示后拦截";

// The settings' check boxes.
inline constexpr const char* kAutostartOn = "设置开机自启成功，下次开机时，软件将在后台自动运行";
inline constexpr const char* kAutostartOnFailed = "设置开机自启失败，请检查是否被安全软件拦截";
inline constexpr const char* kAutostartOff = "取消开机自启成功";
inline constexpr const char* kAutostartOffFailed = "取消开机自启失败，请以管理员身份运行 或 检查是否被安全软件拦截";
inline constexpr const char* kLogAutostartOn = "     设置软件自启 成功";
inline constexpr const char* kLogAutostartOnFailed = "     设置软件自启 失败";
inline constexpr const char* kLogAutostartOff = "     取消软件自启 成功";
inline constexpr const char* kLogAutostartOffFailed = "     取消软件自启 失败";
inline constexpr const char* kLogAutostartOnForUser = "     设置软件自启 成功（本机启动项无法写入，已写入当前用户的启动项）";
inline constexpr const char* kLogAutostartOffForUser = "     取消软件自启 成功（已删除当前用户的启动项）";
inline constexpr const char* kLogAutostartOnThisUserOnly = "     设置软件自启 成功（此副本普通用户也能修改，仅写入当前用户的启动项）";

// The tray icon's menu, in order; "" is a separator line.
inline constexpr const char* kTrayMenu[] = {"显示主窗口",    "",  "拦截弹窗-添加", "残留进程-添加", "",
                                            "暂停拦截-弹窗", "继续拦截-弹窗", "恢复隐藏窗口", "",  "暂停监控-进程",
                                            "继续监控-进程", "",              "退出Vantrel"};
// The submenu of "恢复隐藏窗口": the hidden windows, then a separator and this item; with
// none hidden, the greyed entry alone, as Windows menus of recent things show "empty".
inline constexpr const char* kRestoreAllHidden = "全部恢复";
inline constexpr const char* kNoHiddenWindows = "（没有隐藏的窗口）";
// The tray icon's tip: "Vantrel" until start-up has switched the monitors, then
// "Vantrel – 弹窗拦截：拦截中，进程监控：监控中" with the state words of the moment.
inline constexpr const char* kTrayTip = "Vantrel";
inline constexpr const char* kTrayTipHead = "Vantrel – 弹窗拦截：";
inline constexpr const char* kTrayTipProcess = "，进程监控：";

// The tutorial pages, under "tutorials\" beside the program.
inline constexpr const char* kTutorialFolder = "tutorials\\";
inline constexpr const char* kPopupTutorialPage = "拦截弹窗教程.html";
inline constexpr const char* kProcessTutorialPage = "残留进程教程.html";

// The review of imported rules; what each concern says comes from DescribeRuleConcern.
inline constexpr const char* kConcernRulePrefix = "第 ";          // + the rule's place in the file
inline constexpr const char* kConcernRuleSuffix = " 条规则：";  // + the concern
inline constexpr const char* kReviewHeading = "导入的规则中有以下需要注意的地方：";
inline constexpr const char* kReviewQuestion = "是否仍然导入？";

// The rule files' export and import.
inline constexpr const char* kPopupPackFileName = "Vantrel弹窗规则.json";
inline constexpr const char* kProcessPackFileName = "Vantrel进程规则.json";
inline constexpr const char* kLogRulesExported = "     导出规则 ";  // + count + kLogRulesUnit + path
inline constexpr const char* kLogRulesUnit = " 条 ";
inline constexpr const char* kLogLinePrefix = "     ";
// "导出规则 " + count + " 条，已保存到：\n" + path
inline constexpr const char* kExportedHead = "导出规则 ";
inline constexpr const char* kExportedMiddle = " 条，已保存到：\n";
inline constexpr const char* kExportReadFailed = "导出规则失败：无法读取规则数据库";
inline constexpr const char* kExportWriteFailed = "导出规则失败：无法写入文件 ";  // + path
inline constexpr const char* kImportReadDatabaseFailed = "导入规则失败：无法读取规则数据库，没有添加任何规则";
inline constexpr const char* kImportWriteFailed = "导入规则失败：写入规则数据库失败，没有添加任何规则";
// "导入规则 " + added + " 条，跳过重复 " + skipped + " 条"
inline constexpr const char* kImportedHead = "导入规则 ";
inline constexpr const char* kImportedMiddle = " 条，跳过重复 ";
inline constexpr const char* kImportedTail = " 条";

// The settings file's keys and the values it writes.
inline constexpr const char* kTrayKey = "托盘事件";
inline constexpr const char* kPopupKey = "弹窗拦截";
inline constexpr const char* kProcessKey = "进程终结";
inline constexpr const char* kStrongKey = "强力拦截";
inline constexpr const char* kForceCloseKey = "强制关闭";
// The hook inside other programs that hides a matching pop-up before it is drawn: off
// unless the file says "真".
inline constexpr const char* kHoldBackKey = "预先拦截";
inline constexpr const char* kFlagOn = "真";
inline constexpr const char* kFlagOff = "假";

inline constexpr const char* kConfigOuterFolder = "软件配置";
inline constexpr const char* kConfigFolder = "软件配置\\Vantrel";
inline constexpr const char* kSettingsFile = "软件配置\\Vantrel\\配置文本.ini";
inline constexpr const char* kDatabaseFile = "软件配置\\Vantrel\\Orvane数据库.mdb";

// The status bar panes' labels from the first refresh on.
inline constexpr const char* kPaneLabels[] = {"弹窗拦截：", "弹窗规则：", "拦截数量：", "进程监控：",
                                              "程序列表：", "残留进程：", "关闭次数："};

// The list views' column titles, in their order.
inline constexpr const char* kHitCountTitle = "命中次数";
inline constexpr const char* kLastHitTitle = "最近命中";
// 启用: "是", or "已停用" for a rule the user switched off, which acts on nothing.
inline constexpr const char* kEnabledTitle = "启用";
inline constexpr const char* kEnabledCell = "是";
inline constexpr const char* kDisabledCell = "已停用";
inline constexpr const char* kPopupColumnTitles[] = {"序列",     "窗口标题", "窗口类名", "窗口大小",     "拦截方式",    "文件描述",
                                                     "弹窗来源", "编号序列", "匹配方式", kHitCountTitle, kLastHitTitle, kEnabledTitle};

// What 弹窗拦截列表 says a rule matches: its kind in 匹配方式 (with the source limit after
// it), and in place of the title a program rule keeps but does not look at.
inline constexpr const char* kMatchCellExact = "精确";
inline constexpr const char* kMatchCellPattern = "标题通配";
inline constexpr const char* kMatchCellProgram = "来源程序";
inline constexpr const char* kMatchCellSourceOnly = " + 仅限来源程序";
inline constexpr const char* kAnyTitleCell = "任意标题";
inline constexpr const char* kProcessColumnTitles[] = {"序列",     "主程序名", "进程名称",     "规则文本",     "文件路径",
                                                       "编号序列", kHitCountTitle, kLastHitTitle, kEnabledTitle};
inline constexpr const char* kResidualColumnTitles[] = {"序列",     "驻留程序", "子进程名",
                                                        "主程序名", "文件路径", "限定路径"};

}  // namespace vantrel::text
