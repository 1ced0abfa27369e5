/*
 * Builds the SQL text that adds, changes and deletes rows of the pop-up and process tables. Each
 * column value passes through QuoteValue, and a record number picks the row.
 */
#include "storage/statements.h"

namespace vantrel {

// Doubles every single quote and wraps the result in quotes: O'K becomes 'O''K', and an empty
// value becomes ''.
std::string QuoteValue(const std::string& value) {
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '\'';
  for (const char c : value) {
    // A quote left single would end the literal and let the rest of the value run as SQL.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

std::string AddPopupRuleStatement(const PopupRule& rule) {
  return "insert into 弹窗拦截(窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源) values (" +
         QuoteValue(rule.title) + "," + QuoteValue(rule.className) + "," +
         QuoteValue(rule.sizeText) + "," + QuoteValue(rule.action) + "," +
         QuoteValue(rule.sourcePath) + ")";
}

std::string ChangePopupRuleStatement(const PopupRule& rule, const std::string& recordNumber) {
  // Only the five named columns change; any other column of the matching row keeps its value.
  return "update 弹窗拦截 set 窗口标题=" + QuoteValue(rule.title) +
         ",窗口类名=" + QuoteValue(rule.className) + ",窗口大小=" + QuoteValue(rule.sizeText) +
         ",拦截方式=" + QuoteValue(rule.action) + ",弹窗来源=" + QuoteValue(rule.sourcePath) +
         " where 编号序列=" + recordNumber;
}

std::string DeletePopupRuleStatement(const std::string& recordNumber) {
  return "delete from 弹窗拦截 where 编号序列=" + recordNumber;
}

// Names four columns only; the row's other columns are not written by this statement.
std::string AddProcessRuleStatement(const ProcessRule& rule) {
  return "insert into 进程列表(主程序名,进程名称,规则文本,文件路径) values (" +
         QuoteValue(rule.title) + "," + QuoteValue(rule.processName) + "," +
         QuoteValue(rule.ruleText) + "," + QuoteValue(rule.path) + ")";
}

// Changes the four named columns and no others, in the row whose record number matches.
std::string ChangeProcessRuleStatement(const ProcessRule& rule, const std::string& recordNumber) {
  return "update 进程列表 set 主程序名=" + QuoteValue(rule.title) +
         ",进程名称=" + QuoteValue(rule.processName) + ",规则文本=" + QuoteValue(rule.ruleText) +
         ",文件路径=" + QuoteValue(rule.path) + " where 编号序列=" + recordNumber;
}

std::string DeleteProcessRuleStatement(const std::string& recordNumber) {
  return "delete from 进程列表 where 编号序列=" + recordNumber;
}

}  // namespace vantrel
