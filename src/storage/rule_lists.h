#pragma once
// The two rule lists filled from their tables, and what each of their columns holds.
#include <cstddef>

#include "platform/file_system.h"
#include "platform/table_model.h"
#include "platform/version_info.h"
#include "storage/rule_database.h"

namespace vantrel {

// 弹窗拦截列表: the row's place in the list, the rule's fields, the record number last.
enum PopupColumn : std::size_t {
  kPopupOrderColumn,
  kPopupTitleColumn,
  kPopupClassColumn,
  kPopupSizeColumn,
  kPopupActionColumn,
  kPopupDescriptionColumn,  // read from the source file, not stored
  kPopupSourceColumn,
  kPopupRecordColumn,
  kPopupColumnCount
};

// 进程列表: the row's place, 主程序名 (the main program's window title), 进程名称 (its
// process name), 规则文本, 文件路径, the record number last.
enum ProcessRuleColumn : std::size_t {
  kProcessOrderColumn,
  kRuleTitleColumn,
  kRuleMainNameColumn,
  kRuleTextColumn,
  kRulePathColumn,
  kProcessRecordColumn,
  kProcessColumnCount
};

// Refill the list from its table. A select that fails leaves the list empty.
// The 文件描述 column is read from each source file, except from a path that may not be
// opened to show a rule (path_kinds.h; mapped network drives too when `files` is given):
// drawing the list must never reach another machine.
void FillPopupRuleTable(RuleDatabase& db, const VersionInfo& versions, TableModel& table,
                        const FileSystem* files = nullptr);
void FillProcessRuleTable(RuleDatabase& db, TableModel& table);

}  // namespace vantrel
