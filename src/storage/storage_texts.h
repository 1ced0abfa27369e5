#pragma once
// Every text the storage shows or logs: what is wrong with a rule file, and the log line
// of an earlier version's database taken over. Table and column names are the files'
// format, not texts, and stay with their statements.

namespace vantrel::text {

// A pop-up rule's values as the table stores them and the list shows them.
inline constexpr const char* kUnknownTitle = "未知窗口";  // the title of a window without one
inline constexpr const char* kAnySize = "0 x 0";
inline constexpr const char* kActionClose = "关闭";
inline constexpr const char* kActionHide = "隐藏";
// 匹配方式 and 限定来源 as stored; an empty 匹配方式 is the exact match.
inline constexpr const char* kMatchTitlePattern = "标题通配";
inline constexpr const char* kMatchProgram = "来源程序";
inline constexpr const char* kRequireSource = "是";

// A bad rule file: the head, then what is wrong.
inline constexpr const char* kPackFailed = "导入规则失败：";
inline constexpr const char* kPackRulePrefix = "第 ";       // + the rule's place
inline constexpr const char* kPackRuleSuffix = " 条规则";
inline constexpr const char* kPackFieldPrefix = "字段“";   // + the field's name
inline constexpr const char* kPackFieldSuffix = "”";
// The fields of kPopupRuleFields and kProcessRuleFields, named as the list columns they fill.
inline constexpr const char* kPopupFieldNames[] = {"窗口标题", "窗口类名", "窗口大小", "拦截方式", "弹窗来源"};
inline constexpr const char* kProcessFieldNames[] = {"主程序名", "进程名称", "规则文本", "文件路径"};
// The file's own keys outside its rules (format, version, kind, rules), as the user knows them.
inline constexpr const char* kFileFieldNames[] = {"格式标记", "版本号", "规则种类", "规则列表"};
inline constexpr const char* kPackNotJson = "文件不是可读的 JSON 文本（第 ";  // + offset
inline constexpr const char* kPackNotJsonEnd = " 个字节处出错）";
inline constexpr const char* kPackNotAnObject = "文件不是 Vantrel 规则文件（内容不是一个 JSON 对象）";
inline constexpr const char* kPackWrongFormat = "文件不是 Vantrel 规则文件（格式标记不是“";  // + format
inline constexpr const char* kPackWrongFormatEnd = "”）";
inline constexpr const char* kPackBadVersion = "文件的版本号无效（应为从 1 起的整数）";
inline constexpr const char* kPackNewerVersion = "文件的版本 ";  // + the file's version
inline constexpr const char* kPackNewerVersionMiddle = " 比本程序能读的版本 ";  // + ours
inline constexpr const char* kPackNewerVersionEnd = " 新，请先更新 Vantrel";
inline constexpr const char* kPackBadKind = "规则种类无效（应为“popup”或“process”）";
inline constexpr const char* kPackNoRuleList = "文件中没有规则列表";
inline constexpr const char* kPackRuleNotAnObject = "不是一个对象";
inline constexpr const char* kPackFieldMissing = "缺少";
inline constexpr const char* kPackOf = "的";
inline constexpr const char* kPackFieldNotText = "不是文本";
inline constexpr const char* kPackFieldTooLong = "超过 ";  // + the limit
inline constexpr const char* kPackNoTarget = "既没有窗口标题也没有窗口类名，会作用于任意窗口";
inline constexpr const char* kPackBadOption = "的值无效";
inline constexpr const char* kPackNoClassForKind = "按标题通配或来源程序匹配，却没有窗口类名";
inline constexpr const char* kPackNoSourceForKind = "按来源程序匹配，却没有弹窗来源";
inline constexpr const char* kPackUnknownField = "不是规则文件的字段（拼写有误？）";
inline constexpr const char* kPackBadAction = "只能是“关闭”或“隐藏”";
// The optional fields match and requireSource, named as the editor names them.
inline constexpr const char* kPopupOptionFieldNames[] = {"匹配方式", "限定来源"};
// A process rule's optional childPaths, named as the table's column.
inline constexpr const char* kChildPathsFieldName = "子进程路径";
inline constexpr const char* kPackCharacters = " 个字符";
inline constexpr const char* kPackFieldHasNul = "含有空字符";
inline constexpr const char* kPackInFile = "文件中的";  // + the field, outside any rule
inline constexpr const char* kPackRepeatedKey = "出现了不止一次，无法确定该用哪一个";
inline constexpr const char* kPackTooManyEntries = "有 ";  // + the entries
inline constexpr const char* kPackEntriesLimit = " 个条目，最多只能有 ";  // + the limit
inline constexpr const char* kPackEntriesUnit = " 个";
inline constexpr const char* kPackEmptyEntry = "含有空条目（两个“*”之间或第一个“*”之前没有内容）";
inline constexpr const char* kPackTooLarge = "文件超过 ";  // + megabytes
inline constexpr const char* kPackMegabytes = " MB";
inline constexpr const char* kPackUnreadable = "无法读取文件";

// "     接管旧版规则 弹窗规则 N 条，进程规则 M 条，旧数据库保留为 " + path
inline constexpr const char* kLogTakenOver = "     接管旧版规则 弹窗规则 ";
inline constexpr const char* kLogTakenOverProcesses = " 条，进程规则 ";
inline constexpr const char* kLogTakenOverKeptAs = " 条，旧数据库保留为 ";

}  // namespace vantrel::text
