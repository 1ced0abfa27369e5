#pragma once
// Every text the pop-up interception, its list and its rule editor show, log or store.
#include "storage/storage_texts.h"

namespace vantrel {

// The editor's caption and hint, and what a right press on each icon shows (its tooltip
// says the same).
inline constexpr const char* kPopupEditorCaption = " 弹窗信息 1.0.4";
inline constexpr const char* kPopupEditorHint =
    "温馨提示：获取弹窗广告窗口信息后，请单击甲壳虫图标进行测试，是否能关闭广告弹窗，如无法关闭则说明此弹窗暂时无法拦截";
inline constexpr const char* kCaptureIconHelp = "获取信息：鼠标左键单击不放，拖拽至需要拦截的窗口处，获取相关信息";
// The right press's message is the editor's own; the hover tip says it in a user's words.
inline constexpr const char* kSizeButtonHelp = "修改获取到的窗口大小为 0 ";
inline constexpr const char* kSizeButtonTip = "任意大小：清除“仅限此大小”，规则不再看窗口的大小";
inline constexpr const char* kTestButtonHelp = "拦截测试：建议在获取窗口信息后，点击此按钮 进行 拦截测试 ";

}  // namespace vantrel

namespace vantrel::text {

inline constexpr const char* kHelpPointedWindowMode = "修改捕获句柄的方式，当前方式：取当前捕获到的窗口的祖句柄";
inline constexpr const char* kHelpTopAncestorMode = "修改捕获句柄的方式，当前方式：取当前捕获到的窗口句柄";
inline constexpr const char* kHelpCloseAction = "拦截方式：你可以选择 关闭 或 隐藏 窗口，当前方式：关闭窗口 ";
inline constexpr const char* kHelpHideAction = "拦截方式：你可以选择 关闭 或 隐藏 窗口，当前方式：隐藏窗口 ";

// A rule's values as stored and shown (kUnknownTitle, kAnySize, kActionClose, kActionHide)
// are the rule store's: storage/storage_texts.h.

// The editor's fields.
inline constexpr const char* kTopAncestorMode = "祖句柄";
inline constexpr const char* kUnderMouseMode = "鼠标捕获";
inline constexpr const char* kUntested = "未测试";
inline constexpr const char* kNoSourcePath = " ";
inline constexpr const char* kCaptureFirst = "请先获取广告窗口信息，再进行拦截测试";
inline constexpr const char* kTestHiding = "隐藏中";
inline constexpr const char* kTestHideFailed = "隐藏失败";
inline constexpr const char* kTestHidden = "隐藏成功";
inline constexpr const char* kTestClosing = "拦截中";
inline constexpr const char* kTestClosed = "拦截成功";
inline constexpr const char* kTestForcing = "强制关闭";
inline constexpr const char* kTestCloseFailed = "拦截失败";
inline constexpr const char* kTestProtected = "受保护窗口，不测试";  // the desktop, the shell or ours
inline constexpr const char* kTestNotAnswering = "窗口无响应，未强制关闭";
inline constexpr const char* kAskAddPopupRule = "已获取到广告窗口数据，是否添加并拦截此广告？";
inline constexpr const char* kAskChangePopupRule = "弹窗广告数据已被改动，是否修改并保存？";
// What the rule would act on now, shown as it is edited: "当前匹配 N 个窗口".
inline constexpr const char* kMatchCountBefore = "当前匹配 ";
inline constexpr const char* kMatchCountAfter = " 个窗口";
// Asked before the save question when the rule takes windows of more than one program,
// the programs listed between the two lines.
inline constexpr const char* kAskManyPrograms = "此规则当前会作用于以下多个程序的窗口：";
inline constexpr const char* kAskManyProgramsEnd =
    "是否仍要保存此规则？\n选“否”返回编辑，可勾选“仅限来源程序”；不作改动再关闭即放弃此规则。";

// The monitor's state word in the status panel, and its log lines.
inline constexpr const char* kIntercepting = "拦截中";
inline constexpr const char* kInterceptionStopped = "未开启";
inline constexpr const char* kLogInterceptionOn = "     弹窗拦截 开启";
inline constexpr const char* kLogInterceptionOff = "     弹窗拦截 关闭";
inline constexpr const char* kLogPopupHidden = "     隐藏弹窗 ";
inline constexpr const char* kLogPopupClosed = "     拦截弹窗 ";
// After the rule's title, for a rule that takes more than one title: the window's own.
inline constexpr const char* kLogWindowTitleBefore = "（窗口：";
inline constexpr const char* kLogWindowTitleAfter = "）";
inline constexpr const char* kLogProtectedWindow = "     受保护窗口，未拦截 ";  // + the window's class
// At start-up, when the database holds rules that name neither a class nor a title.
inline constexpr const char* kLogTargetlessRules = "     规则未指定窗口标题或类名，不会拦截：";  // + count
inline constexpr const char* kLogTargetlessRulesEnd = " 条";
inline constexpr const char* kLogPopupFileShown = "     弹窗拦截定位文件 ";
// A hidden window the user took back; + its title, or "未知窗口".
inline constexpr const char* kLogPopupRestored = "     恢复弹窗 ";

// A hidden window as the tray's submenu lists it: title, then program.
inline constexpr const char* kLabelProgramJoin = " — ";
inline constexpr const char* kLabelCut = "…";

// 弹窗拦截列表's menu, in order; "" is a separator line. The last two come from common_texts.h.
inline constexpr const char* kPopupMenuAdd = "添加规则";
inline constexpr const char* kPopupMenuChange = "修改规则";
inline constexpr const char* kPopupMenuDelete = "删除规则";
// A rule of a subscribed list is kept by whoever publishes the list.
inline constexpr const char* kSubscribedRuleNotChanged =
    "这条规则来自规则订阅，由订阅的发布者维护，不能在此修改。\r\n如不需要，可在“规则订阅…”中停用该订阅。";
inline constexpr const char* kSubscribedRuleNotDeleted =
    "这条规则来自规则订阅，由订阅的发布者维护，不能在此删除。\r\n如不需要，可在“规则订阅…”中停用或删除该订阅。";
inline constexpr const char* kPopupMenuClear = "清空规则";
inline constexpr const char* kPopupMenuLocate = "定位文件";
inline constexpr const char* kPopupMenuStart = "开始拦截";
inline constexpr const char* kPopupMenuStop = "停止拦截";
inline constexpr const char* kPopupMenuRestoreHidden = "恢复此规则隐藏的窗口";
inline constexpr const char* kSubscriptionsItem = "规则订阅…";

}  // namespace vantrel::text
