#pragma once
// The three list views' columns, and the fills of the two rule lists from their tables.
#include "platform/table_model.h"
#include "platform/version_info.h"
#include "storage/rule_database.h"

namespace vantrel {

TableModel MakePopupRuleTable();     // 弹窗拦截列表: 8 columns, record number last
TableModel MakeProcessRuleTable();   // 进程列表: 6 columns, record number last
TableModel MakeResidualTable();      // 程序终结列表: 5 columns

inline constexpr std::size_t kPopupRecordColumn = 7;
inline constexpr std::size_t kProcessRecordColumn = 5;

// Refill the list from its table. A select that fails leaves the list empty.
void FillPopupRuleTable(RuleDatabase& db, const VersionInfo& versions, TableModel& table);
void FillProcessRuleTable(RuleDatabase& db, TableModel& table);

}  // namespace vantrel
