#pragma once
// The three list views' columns as the main window shows them: titles and widths in
// pixels at 96 DPI (0 hides a column that still holds its text).
#include <cstddef>

#include "platform/table_model.h"

namespace vantrel {

// 弹窗拦截列表: the row's place in the list, the rule's fields, the record number (hidden),
// how the rule finds its window, then how often it acted and when it last did, and whether
// it acts at all.
enum PopupColumn : std::size_t {
  kPopupOrderColumn,
  kPopupTitleColumn,
  kPopupClassColumn,
  kPopupSizeColumn,
  kPopupActionColumn,
  kPopupDescriptionColumn,  // read from the source file, not stored
  kPopupSourceColumn,
  kPopupRecordColumn,
  kPopupMatchColumn,  // 匹配方式: the kind of match, and whether only the source program counts
  kPopupHitCountColumn,
  kPopupLastHitColumn,
  kPopupEnabledColumn,  // 启用: a click on the cell switches the rule off or on
  kPopupColumnCount
};

// 进程列表: the row's place, 主程序名 (the main program's window title), 进程名称 (its
// process name), 规则文本, 文件路径, the record number (hidden), 命中次数, 最近命中, 启用.
enum ProcessRuleColumn : std::size_t {
  kProcessOrderColumn,
  kRuleTitleColumn,
  kRuleMainNameColumn,
  kRuleTextColumn,
  kRulePathColumn,
  kProcessRecordColumn,
  kProcessHitCountColumn,
  kProcessLastHitColumn,
  kProcessEnabledColumn,
  kProcessColumnCount
};

// A click on a header sorts by that column: 序列, 编号序列 and 命中次数 by their numbers.
TableModel MakePopupRuleTable();    // 弹窗拦截列表: 12 columns
TableModel MakeProcessRuleTable();  // 进程列表: 9 columns
TableModel MakeResidualTable();     // 程序终结列表: 6 columns

}  // namespace vantrel
