/*
 * Holds the Chinese texts the user sees for review concerns, for the question before opening a
 * path and its log line, and for the autostart fallback log lines.
 */
#pragma once
// The texts of the rule review, of opening a rule's file and of the autostart fallback.

namespace vantrel::text {

// Each concern text ends in a colon, and the path or name it concerns is appended after it.
inline constexpr const char* kConcernNetworkSource = "来源路径位于网络位置，显示规则时不会打开它：";
inline constexpr const char* kConcernDeviceSource = "来源路径指向设备，显示规则时不会打开它：";
inline constexpr const char* kConcernNetworkPath = "文件路径位于网络位置，显示规则时不会打开它：";
inline constexpr const char* kConcernDevicePath = "文件路径指向设备，显示规则时不会打开它：";
inline constexpr const char* kConcernProtected = "指定了受保护的系统进程，它不会被结束：";
inline constexpr const char* kConcernWouldEnd = "主程序未运行，监控开启后将立即结束正在运行的进程：";
inline constexpr const char* kConcernIgnoredName = "子进程名无效，将被忽略：";
inline constexpr const char* kConcernBadPath = "路径无效，将被忽略：";

// The question is built as this prefix, then the path, then kAskOpenEnd.
inline constexpr const char* kAskOpenNetworkPath = "该文件位于网络位置 ";
inline constexpr const char* kAskOpenDevicePath = "该路径指向设备 ";
inline constexpr const char* kAskOpenEnd = "，是否打开？";
inline constexpr const char* kLogPathIgnored = "     路径无效，已忽略 ";

inline constexpr const char* kLogAutostartOnForUser = "     设置软件自启 成功（本机启动项无法写入，已写入当前用户的启动项）";
inline constexpr const char* kLogAutostartOffForUser = "     取消软件自启 成功（已删除当前用户的启动项）";

}  // namespace vantrel::text
