#pragma once
// Every text the subscriptions show: the log's lines, the reasons a list was not taken.

namespace vantrel::text {

// Log lines: "     规则订阅 <name> 已更新：新增 N 条，删除 M 条".
inline constexpr const char* kLogListPrefix = "     规则订阅 ";
inline constexpr const char* kLogUpdated = " 已更新：新增 ";
inline constexpr const char* kLogUpdatedMiddle = " 条，删除 ";
inline constexpr const char* kLogUpdatedEnd = " 条";
inline constexpr const char* kLogFailed = " 更新失败：";
inline constexpr const char* kLogRecovered = " 已恢复更新";

// Why an address is refused.
inline constexpr const char* kAddressEmpty = "请输入订阅地址";
inline constexpr const char* kAddressNotHttps = "订阅地址必须以 https:// 开头（http:// 仅限 127.0.0.1 与 localhost）";
inline constexpr const char* kAddressBadHost = "订阅地址中的主机名无效";
inline constexpr const char* kAddressTooLong = "订阅地址过长";
inline constexpr const char* kAddressHasBlank = "订阅地址不能包含空白或控制字符";
inline constexpr const char* kAddressHasUser = "订阅地址不能包含用户名或密码";
inline constexpr const char* kAddressTaken = "该地址已经订阅";

// Why a fetched list was not taken (shown in the window's 最近错误 and logged).
inline constexpr const char* kFailNetwork = "无法连接服务器";
inline constexpr const char* kFailTimeout = "连接超时";
inline constexpr const char* kFailHttpStatus = "服务器返回错误 HTTP ";
inline constexpr const char* kFailTooLarge = "文件超过 16 MB";
inline constexpr const char* kFailBadRedirect = "服务器重定向到非 https 地址";
inline constexpr const char* kFailProcessKind = "这是进程规则文件：订阅只接受弹窗规则";
inline constexpr const char* kFailBadName = "文件中的 name 不是有效的文字";
inline constexpr const char* kFailTooManyRules = "规则过多，最多 ";
inline constexpr const char* kFailTooManyRulesEnd = " 条";
inline constexpr const char* kFailBadSize = "的窗口大小不是“宽 x 高”：";
inline constexpr const char* kFailConcern = "：";
inline constexpr const char* kFailRulePrefix = "第 ";
inline constexpr const char* kFailRuleSuffix = " 条规则";
inline constexpr const char* kFailNotSaved = "无法保存到数据库";

// The window's refusals.
inline constexpr const char* kSetByAdministrator = "此订阅由管理员设置，不能删除或停用";

inline constexpr const char* kChooseSubscription = "请先选择一个订阅";

// What the window shows in its rows.
inline constexpr const char* kNeverUpdated = "从未";
inline constexpr const char* kUpdating = "正在更新…";
inline constexpr const char* kSetByAdministratorMark = "（管理员）";

}  // namespace vantrel::text
