#pragma once
// Every text the leftover-process monitor, the process lists and the process rule editor
// show, log or store.
#include "common/common_texts.h"

namespace vantrel {

inline constexpr const char* kProcessEditorCaption = " 进程信息 1.0.2";
// The capture icon's tooltip.
inline constexpr const char* kProcessCaptureIconHelp =
    "获取信息：鼠标左键单击不放，拖拽至主程序的窗口处，获取进程信息";
// How a rule text is written, shown in the empty rule-text box and in the save-time check.
inline constexpr const char* kRuleTextPattern = "标签：进程名*标签：进程名";

}  // namespace vantrel

namespace vantrel::text {

inline constexpr const char* kProcessMonitoring = "监控中";
inline constexpr const char* kProcessNotMonitoring = "未监控";

inline constexpr const char* kLogProcessMonitoringOn = "     监控进程 开启";
inline constexpr const char* kLogProcessMonitoringOff = "     监控进程 关闭";
inline constexpr const char* kLogChildEnded = "     终结进程 ";
inline constexpr const char* kLogMainEnded = "     主动结束进程 ";
inline constexpr const char* kLogProcessFileShown = "     进程监控定位文件 ";
inline constexpr const char* kLogProtectedSpared = "     受保护进程，未终结 ";
inline constexpr const char* kLogChildNameIgnored = "     子进程名无效，已忽略 ";
// An entry limited to a path, and a process of its name whose path could not be read.
inline constexpr const char* kLogChildPathUnreadable = "     无法读取进程路径，未终结 ";
inline constexpr const char* kProtectedNotEnded = "该进程受系统保护，结束它会使 Windows 无法正常运行，已取消：";

// 程序终结列表's path cell for a child that does not run.
inline constexpr const char* kChildNotRunning = "程序未运行或已被关闭";
// The editor's tip on a process of the tree that no rule may end.
inline constexpr const char* kChildProtectedTip = "受保护的系统进程：结束它会使 Windows 无法正常运行，规则不会结束它";
// 程序终结列表's 限定路径 cell for an entry ended wherever it lives.
inline constexpr const char* kChildAnyPath = "不限";

// The editor: what an empty title or path is stored as, and its questions.
inline constexpr const char* kUnknownProgramTitle = "未知标题";
inline constexpr const char* kUnknownProgramPath = "未知路径";
inline constexpr const char* kAskAddProcessRule = "已获取到进程数据，是否添加并监控此程序的残留进程？";
inline constexpr const char* kAskChangeProcessRule = "进程数据已被改动，是否修改并保存？";
// Closing with a captured main program and no rule text.
inline constexpr const char* kAskGiveUpCapture =
    "已获取到进程数据，但规则文本为空，关闭后不会保存。\n是否放弃本次获取的数据？选“否”返回填写规则文本。";
// The save-time check's question: the entries quoted and listed, then these lines.
inline constexpr const char* kNamelessFirstQuote = "“";
inline constexpr const char* kNamelessNextQuote = "、“";
inline constexpr const char* kNamelessEndQuote = "”";
inline constexpr const char* kNamelessHead = "规则文本中的 ";
inline constexpr const char* kNamelessTail =
    " 没有写进程名，这样的条目不会结束任何进程。\n规则文本的写法：";
inline constexpr const char* kNamelessExample =
    "（冒号可用“：”或“:”），例如 更新：updater.exe*推送：pushd.exe\n是否仍然保存？选“否”返回修改。";

// A rule text the editor refuses: the rule's process name, then why, then the question.
inline constexpr const char* kRuleTextTooManyEntries = " 的规则文本有 ";  // + the entries
inline constexpr const char* kRuleTextEntriesLimit = " 个条目，最多只能有 ";  // + the limit
inline constexpr const char* kRuleTextEntriesUnit = " 个。";
inline constexpr const char* kRuleTextEmptyEntry =
    " 的规则文本含有空条目（两个“*”之间或第一个“*”之前没有内容）。";
inline constexpr const char* kRuleTextRefusedQuestion = "\n这样的规则文本不能保存。是否返回修改？选“否”放弃这次修改。";

// Menu items in order; "" is a separator line.
inline constexpr const char* kProcessRuleMenu[] = {"添加数据", "修改信息", "删除选中", "清空列表", "",
                                                   "结束进程", "打开路径", "",       "开始监控", "停止监控",
                                                   "",         kExportRulesItem, kImportRulesItem};
inline constexpr const char* kResidualMenu[] = {"打开监控", "关闭监控", "", "文件定位"};

}  // namespace vantrel::text
