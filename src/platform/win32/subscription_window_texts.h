/*
 * Plain UTF-8 string constants, kept free of Win32 types. Being inline constexpr, each is defined
 * once for every file that includes this header, with no source file of its own.
 */
#pragma once
// The subscriptions window's own texts: its caption, column titles, label and buttons.

namespace vantrel::text {

inline constexpr const char* kSubscriptionWindowCaption = "规则订阅";
inline constexpr const char* kSubscriptionColumnName = "名称";
inline constexpr const char* kSubscriptionColumnAddress = "地址";
inline constexpr const char* kSubscriptionColumnRules = "规则数";
inline constexpr const char* kSubscriptionColumnUpdated = "最近更新";
inline constexpr const char* kSubscriptionColumnError = "最近错误";
inline constexpr const char* kSubscriptionAddressLabel = "订阅地址：";
inline constexpr const char* kSubscriptionAddButton = "添加";
inline constexpr const char* kSubscriptionRemoveButton = "删除";
inline constexpr const char* kSubscriptionUpdateButton = "立即更新";

}  // namespace vantrel::text
