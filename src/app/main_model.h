#pragma once
// What the main window's features share: the three lists, where the files are, the rule
// database and the rules. Each feature keeps its own state; the status panel asks it.
#include <string>

#include "app/list_columns.h"
#include "platform/table_model.h"
#include "storage/rule_database.h"
#include "storage/rule_list.h"
#include "storage/rule_store.h"

namespace vantrel {

struct MainModel {
  std::string storageRoot;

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
