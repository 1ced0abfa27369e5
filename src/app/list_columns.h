#pragma once
// The three list views' columns as the main window shows them: titles and widths in
// pixels at 96 DPI (0 hides a column that still holds its text).
#include <cstddef>

#include "platform/table_model.h"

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

TableModel MakePopupRuleTable();    // 弹窗拦截列表: 8 columns, record number last
TableModel MakeProcessRuleTable();  // 进程列表: 6 columns, record number last
TableModel MakeResidualTable();     // 程序终结列表: 5 columns

}  // namespace vantrel
