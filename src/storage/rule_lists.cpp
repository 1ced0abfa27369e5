#include "storage/rule_lists.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/path_kinds.h"
#include "storage/statements.h"

namespace vantrel {

TableModel MakePopupRuleTable() {
  return TableModel({{"序列", 50},
                     {"窗口标题", 165},
                     {"窗口类名", 165},
                     {"窗口大小", 165},
                     {"拦截方式", 165},
                     {"文件描述", 165},
                     {"弹窗来源", 165},
                     {"编号序列", 0}});
}

TableModel MakeProcessRuleTable() {
  return TableModel({{"序列", 50},
                     {"主程序名", 200},
                     {"进程名称", 200},
                     {"规则文本", 200},
                     {"文件路径", 380},
                     {"编号序列", 0}});
}

TableModel MakeResidualTable() {
  return TableModel({{"序列", 50},
                     {"驻留程序", 200},
                     {"子进程名", 200},
                     {"主程序名", 200},
                     {"文件路径", 380}});
}

void FillPopupRuleTable(RuleDatabase& db, const VersionInfo& versions, TableModel& table,
                        const FileSystem* files) {
  // Cleared first: a failed select (a damaged file without the table) leaves no stale rows.
  table.Clear();
  const auto rows = db.Select(kSelectPopupRules);
  if (!rows) return;
  for (const Record& row : *rows) {
    const std::string& source = row.Get("弹窗来源");
    // Column 0 is the row's place in the list; the record number lives in the last column.
    table.AppendRow({std::to_string(table.RowCount() + 1), row.Get("窗口标题"),
                     row.Get("窗口类名"), row.Get("窗口大小"), row.Get("拦截方式"),
                     MayOpenToShow(source, files) ? versions.FileDescription(source) : "", source, row.Get("编号序列")});
  }
}

void FillProcessRuleTable(RuleDatabase& db, TableModel& table) {
  table.Clear();
  const auto rows = db.Select(kSelectProcessRules);
  if (!rows) return;
  for (const Record& row : *rows) {
    table.AppendRow({std::to_string(table.RowCount() + 1), row.Get("主程序名"),
                     row.Get("进程名称"), row.Get("规则文本"), row.Get("文件路径"),
                     row.Get("编号序列")});
  }
}

}  // namespace vantrel
