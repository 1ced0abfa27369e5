#pragma once
// The texts both rule lists and both editors show: opening a rule's file, a failed rule
// statement, and the rule files' menu items.

namespace vantrel::text {

// Both list menus end with these two, after a separator.
inline constexpr const char* kExportRulesItem = "导出规则…";
inline constexpr const char* kImportRulesItem = "导入规则…";

inline constexpr const char* kAskOpenNetworkPath = "该文件位于网络位置 ";
inline constexpr const char* kAskOpenDevicePath = "该路径指向设备 ";
inline constexpr const char* kAskOpenEnd = "，是否打开？";
inline constexpr const char* kLogPathIgnored = "     路径无效，已忽略 ";

// The fixed first lines of a failed statement's warning.
inline constexpr const char* kAddRuleFailed = "添加数据失败";
inline constexpr const char* kChangeRuleFailed = "修改数据失败";
inline constexpr const char* kDeleteRuleFailed = "删除数据失败";
inline constexpr const char* kConfirmClearAll = "是否删除全部数据，请确认当前操作";

// Its second line, the cause.
inline constexpr const char* kCauseNotConnected = "原因：数据库未能打开，请重新启动本软件";
inline constexpr const char* kCauseFileMissing = "原因：数据库文件不存在（已被删除或移走），请重新启动本软件";
inline constexpr const char* kCauseLocked = "原因：数据库文件被其他程序锁定，请关闭该程序后再试";
inline constexpr const char* kCauseTooLong = "原因：有一项内容超过 255 个字符";

}  // namespace vantrel::text
