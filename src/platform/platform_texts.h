#pragma once
// The texts of the platform layer's own tables: the captions of the main window's settings
// and tutorial tabs, the rule editors' labels and the rule-file dialogs.

namespace vantrel::text {

// 设置中心: each row's label, then its check box.
inline constexpr const char* kAutostartLabel = "开机自启：";
inline constexpr const char* kAutostartBoxCaption = " 开机自动运行（Windows 10 系统 请以管理员身份运行此软件，否则将设置失败）";
inline constexpr const char* kCloseButtonLabel = "关闭按钮：";
inline constexpr const char* kTrayBoxCaption = " 最小化到托盘（点击关闭按钮，不退出）";
inline constexpr const char* kMonitorsLabel = "拦截设置：";
inline constexpr const char* kPopupBoxCaption = " 弹窗拦截（软件启动时，自动开启拦截监控）";
inline constexpr const char* kProcessBoxCaption = " 进程终结（软件启动时，自动开启进程监控）";
inline constexpr const char* kEnhancementsLabel = "软件增强：";
inline constexpr const char* kForceCloseBoxCaption = " 强制关闭 (弹窗无法正常拦截，将强制关闭）";
inline constexpr const char* kStrongBoxCaption =
    " 强力拦截（获取管理员权限，Win8、Win10 建议勾选此项，可拦截无法关闭的弹窗）";
// A row of our own below them: the hook inside other programs, off unless ticked.
inline constexpr const char* kHoldBackLabel = "预先拦截：";
inline constexpr const char* kHoldBackBoxCaption = " 弹窗显示之前即将其隐藏（在打开弹窗的程序中运行）";

// 使用教程's two buttons.
inline constexpr const char* kPopupTutorialButton = "广告弹窗拦截（视频教程）";
inline constexpr const char* kProcessTutorialButton = "关闭残留进程（视频教程）";

// The rule editors' labels; the first stands in both.
inline constexpr const char* kWindowHandleLabel = "窗口句柄：";
inline constexpr const char* kPopupTitleLabel = "窗口标题：";
inline constexpr const char* kPopupClassLabel = "窗口类名：";
inline constexpr const char* kPopupSizeLabel = "窗口大小：";
inline constexpr const char* kPopupSourceLabel = "弹窗来源：";
// The pop-up editor's row of match kinds: the label, the list's entries in PopupMatchChoice
// order, and the source-limit check box.
inline constexpr const char* kMatchKindLabel = "匹配方式：";
inline constexpr const char* kMatchChoiceExact = "精确：标题与类名";
inline constexpr const char* kMatchChoicePattern = "标题通配：* 与 ?";
inline constexpr const char* kMatchChoiceProgram = "来源程序：任意标题";
inline constexpr const char* kSourceOnlyBoxCaption = "仅限来源程序";
inline constexpr const char* kSizeOnlyBoxCaption = "仅限此大小";
inline constexpr const char* kProcessTitleLabel = "进程标题：";
inline constexpr const char* kProcessNameLabel = "进程名称：";
inline constexpr const char* kProcessPathLabel = "程序路径：";
inline constexpr const char* kRuleTextLabel = "规则文本：";
// The process editor's list of the main program's process tree.
inline constexpr const char* kChildrenLabel = "子进程：";
inline constexpr const char* kRefreshChildrenButton = "刷新";
inline constexpr const char* kChildColumnTitles[] = {"进程名称", "仅限此路径", "文件描述", "程序路径"};

// The open and save dialogs of the rule files: their titles and their two filters' names.
inline constexpr const char* kExportDialogTitle = "导出规则";
inline constexpr const char* kImportDialogTitle = "导入规则";
inline constexpr const char* kRuleFilesFilter = "Vantrel 规则文件 (*.json)";
inline constexpr const char* kAllFilesFilter = "所有文件 (*.*)";

}  // namespace vantrel::text
