#pragma once
// What the main window's features share: the three lists, the state words and counters the
// status panel shows, the settings flags, where the files are, the rule database and the rules.
#include <cstdint>
#include <optional>
#include <string>

#include "app/list_columns.h"
#include "platform/table_model.h"
#include "popup/popup_monitor.h"
#include "process/process_monitor.h"
#include "storage/rule_database.h"
#include "storage/rule_list.h"
#include "storage/rule_store.h"

namespace vantrel {

// The five flags of the settings file. Every text but "假" counts as on, so a missing
// file, key or value means on.
struct AppSettings {
  bool 托盘事件 = true, 弹窗拦截 = true, 进程终结 = true, 强力拦截 = true, 强制关闭 = true;
};

struct MainModel {
  std::string storageRoot;
  AppSettings settings;
  InterceptionState popupMonitorState = InterceptionState::kUnset;
  MonitoringState processMonitorState = MonitoringState::kUnset;
  // Empty in the status panel until start-up sets them to 0.
  std::optional<std::uint64_t> interceptionCount;
  std::optional<std::uint64_t> closeCount;

  // The rules as read from the database, and the two lists that show them.
  PopupRules popupRules;
  ProcessRules processRules;
  TableModel 弹窗拦截列表 = MakePopupRuleTable();
  TableModel 进程列表 = MakeProcessRuleTable();
  TableModel 程序终结列表 = MakeResidualTable();

  RuleDatabase 数据库连接1;
  RuleStore store{数据库连接1};
};

}  // namespace vantrel
