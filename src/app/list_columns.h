#pragma once
// The three list views' columns as the main window shows them: titles and widths in
// pixels at 96 DPI (0 hides a column that still holds its text).
#include "platform/table_model.h"

namespace vantrel {

TableModel MakePopupRuleTable();    // 弹窗拦截列表: 8 columns, record number last
TableModel MakeProcessRuleTable();  // 进程列表: 6 columns, record number last
TableModel MakeResidualTable();     // 程序终结列表: 5 columns

}  // namespace vantrel
