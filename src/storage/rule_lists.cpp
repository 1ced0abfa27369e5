/*
 * Fills the pop-up and process rule tables from the database, one row per selected record. Each
 * fill clears the table, runs its select and places each stored column at its enum index in a row
 * sized to the column count.
 */
#include "storage/rule_lists.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/path_kinds.h"
#include "storage/statements.h"

namespace vantrel {

void FillPopupRuleTable(RuleDatabase& db, const VersionInfo& versions, TableModel& table,
                        const FileSystem* files) {
  // Cleared first: a failed select (a damaged file without the table) leaves no stale rows.
  table.Clear();
  const auto rows = db.Select(kSelectPopupRules);
  if (!rows) return;
  for (const Record& row : *rows) {
    const std::string& source = row.Get("弹窗来源");
    std::vector<std::string> cells(kPopupColumnCount);
    // The table was cleared first, so RowCount is the number of rows appended so far: the first
    // row shows "1", the third "3".
    cells[kPopupOrderColumn] = std::to_string(table.RowCount() + 1);
    cells[kPopupTitleColumn] = row.Get("窗口标题");
    cells[kPopupClassColumn] = row.Get("窗口类名");
    cells[kPopupSizeColumn] = row.Get("窗口大小");
    cells[kPopupActionColumn] = row.Get("拦截方式");
    // A path that MayOpenToShow refuses gets an empty description, and its file is never opened.
    cells[kPopupDescriptionColumn] = MayOpenToShow(source, files) ? versions.FileDescription(source) : "";
    cells[kPopupSourceColumn] = source;
    cells[kPopupRecordColumn] = row.Get("编号序列");
    table.AppendRow(std::move(cells));
  }
}

void FillProcessRuleTable(RuleDatabase& db, TableModel& table) {
  // Cleared first for the same reason as the pop-up list: a failed select leaves no stale rows.
  table.Clear();
  const auto rows = db.Select(kSelectProcessRules);
  if (!rows) return;
  for (const Record& row : *rows) {
    std::vector<std::string> cells(kProcessColumnCount);
    cells[kProcessOrderColumn] = std::to_string(table.RowCount() + 1);
    cells[kRuleTitleColumn] = row.Get("主程序名");
    cells[kRuleMainNameColumn] = row.Get("进程名称");
    cells[kRuleTextColumn] = row.Get("规则文本");
    cells[kRulePathColumn] = row.Get("文件路径");
    cells[kProcessRecordColumn] = row.Get("编号序列");
    table.AppendRow(std::move(cells));
  }
}

}  // namespace vantrel
