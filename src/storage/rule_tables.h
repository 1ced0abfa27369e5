#pragma once
// The two rule tables and their columns: the one place that names them. The stored files
// keep these names; the database builds its schema and checks an opened file with them,
// and the rule store and the take-over of an earlier version's file write with them.
#include <array>
#include <cstddef>

namespace vantrel {

inline constexpr const char* kRecordColumn = "编号序列";

inline constexpr const char* kPopupTable = "弹窗拦截";
// In the order of PopupValues (rule_values.h). The first kPopupBaseColumns are in every
// file; the rest were added later and are added to an older file when it is connected.
inline constexpr std::array<const char*, 7> kPopupColumns = {"窗口标题", "窗口类名", "窗口大小", "拦截方式",
                                                             "弹窗来源", "匹配方式", "限定来源"};
inline constexpr std::size_t kPopupBaseColumns = 5;

inline constexpr const char* kProcessTable = "进程列表";
// In the order of ProcessValues; as for the pop-up table, the first kProcessBaseColumns are
// in every file. 子进程路径 holds the paths some children are limited to (child_paths.h);
// empty, as in a file written before it, every child is ended by its name alone.
inline constexpr std::array<const char*, 5> kProcessColumns = {"主程序名", "进程名称", "规则文本", "文件路径",
                                                               "子进程路径"};
inline constexpr std::size_t kProcessBaseColumns = 4;
inline constexpr const char* kChildPathsColumn = "子进程路径";

// Both tables, added after the rules' own columns: how often each rule acted and when it
// last did. Written only by a hit, never by adding, changing or importing a rule.
inline constexpr const char* kHitCountColumn = "命中次数";
inline constexpr const char* kLastHitColumn = "最近命中";
// Both tables, last: whether the rule acts (1) or is switched off by the user (0). A row
// written before the column existed reads as on, so no rule changes its meaning. Not part
// of the rule's values: adding, changing or importing a rule leaves it as it is.
inline constexpr const char* kEnabledColumn = "启用";

// The windows the hide rules hid and those the user took back from them, one row each, so
// that neither is lost to an exit, a crash or a restart. A table of its own: the rule
// tables stay as they are, and a file of an earlier version gains it when connected.
// Rewritten whole at each change (a few hundred rows at most), in the record's order.
inline constexpr const char* kHiddenTable = "隐藏窗口";
inline constexpr const char* kHiddenWindowColumn = "窗口句柄";
inline constexpr const char* kHiddenProcessColumn = "进程标识";
inline constexpr const char* kHiddenCreationColumn = "进程创建时间";
inline constexpr const char* kHiddenClassColumn = "窗口类名";
inline constexpr const char* kHiddenTitleColumn = "窗口标题";
inline constexpr const char* kHiddenProgramColumn = "程序路径";
inline constexpr const char* kHiddenRuleColumn = "规则编号";
inline constexpr const char* kHiddenRestoredColumn = "已恢复";  // 1: given back, the rule leaves it alone
// 程序路径 holds a whole path, which may be longer than the rule tables' 255 characters.
inline constexpr std::size_t kHiddenProgramCharacters = 1024;

}  // namespace vantrel
