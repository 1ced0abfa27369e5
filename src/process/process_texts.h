#pragma once
// Every text the leftover-process monitor and the process lists show or log.
#include "app/rule_pack_texts.h"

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
inline constexpr const char* kProtectedNotEnded = "该进程受系统保护，结束它会使 Windows 无法正常运行，已取消：";

inline constexpr const char* kDeleteRuleFailed = "删除数据失败";
inline constexpr const char* kConfirmClearAll = "是否删除全部数据，请确认当前操作";

// Menu items in order; "" is a separator line.
inline constexpr const char* kProcessRuleMenu[] = {"添加数据", "修改信息", "删除选中", "清空列表", "",
                                                   "结束进程", "打开路径", "",       "开始监控", "停止监控",
                                                   "",         kExportRulesItem, kImportRulesItem};
inline constexpr const char* kResidualMenu[] = {"打开监控", "关闭监控", "", "文件定位"};

}  // namespace vantrel::text
