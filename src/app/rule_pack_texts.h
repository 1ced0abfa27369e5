#pragma once
// Every text of the rule files' export and import, as the user sees it. The messages
// about a bad file itself come from DescribeRulePackError.

namespace vantrel::text {

// Both list menus end with these two, after a separator.
inline constexpr const char* kExportRulesItem = "导出规则…";
inline constexpr const char* kImportRulesItem = "导入规则…";

inline constexpr const char* kPopupPackFileName = "Vantrel弹窗规则.json";
inline constexpr const char* kProcessPackFileName = "Vantrel进程规则.json";

inline constexpr const char* kLogRulesExported = "     导出规则 ";  // + count + " 条 " + path
inline constexpr const char* kLogLinePrefix = "     ";

inline constexpr const char* kExportReadFailed = "导出规则失败：无法读取规则数据库";
inline constexpr const char* kExportWriteFailed = "导出规则失败：无法写入文件 ";  // + path
inline constexpr const char* kImportReadDatabaseFailed = "导入规则失败：无法读取规则数据库，没有添加任何规则";
inline constexpr const char* kImportWriteFailed = "导入规则失败：写入规则数据库失败，没有添加任何规则";

inline constexpr const char* kReviewHeading = "导入的规则中有以下需要注意的地方：";
inline constexpr const char* kReviewQuestion = "是否仍然导入？";

}  // namespace vantrel::text
