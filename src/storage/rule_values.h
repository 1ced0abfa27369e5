#pragma once
// A rule's values as text: what the table stores, a rule file carries and the lists show,
// in the columns' order. Every way a rule comes in reads it here, and every way it goes
// out writes it here, so the two readings can never drift apart.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "storage/rules.h"

namespace vantrel {

// 窗口标题, 窗口类名, 窗口大小, 拦截方式, 弹窗来源, 匹配方式, 限定来源. The last two were added
// later: a row written before them holds "" in both, which reads as the exact match of the
// rules it always had.
using PopupValues = std::array<std::string, 7>;
// 主程序名, 进程名称, 规则文本, 文件路径, 子进程路径. The last was added later: "" limits no
// child to a path, the meaning every rule had before it.
using ProcessValues = std::array<std::string, 5>;

// "未知窗口" stands for a window without a title, an empty title or class for any, "0 x 0"
// for any size, and every action but "隐藏" closes (an unknown one kept as it came); 匹配方式 "标题通配" and "来源程序" name
// the other two kinds (anything else is the exact match), 限定来源 "是" limits the rule to
// its source program.
PopupRule PopupRuleFromValues(const PopupValues& values, RecordId record = 0);
PopupValues ValuesOf(const PopupRule& rule);

ProcessRule ProcessRuleFromValues(const ProcessValues& values, RecordId record = 0);
ProcessValues ValuesOf(const ProcessRule& rule);

// "W x H", as a rule stores a size.
std::string SizeText(const WindowSize& size);
// The size a text names: "W x H" with two whole numbers, nothing else.
std::optional<WindowSize> ParseSizeText(std::string_view text);

// The title as the list and the log show it: "未知窗口" for a window without one, and for
// a rule that takes any title.
std::string ShownTitle(const PopupRule& rule);
const char* ActionText(PopupAction action);
const char* MatchKindText(MatchKind kind);

}  // namespace vantrel
