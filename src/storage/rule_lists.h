#pragma once
// The three list views' columns, and the fills of the two rule lists from their tables.
#include "platform/file_system.h"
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
// The 文件描述 column is read from each source file, except from a path that may not be
// opened to show a rule (path_kinds.h; mapped network drives too when `files` is given):
// drawing the list must never reach another machine.
void FillPopupRuleTable(RuleDatabase& db, const VersionInfo& versions, TableModel& table,
                        const FileSystem* files = nullptr);
void FillProcessRuleTable(RuleDatabase& db, TableModel& table);

}  // namespace vantrel
