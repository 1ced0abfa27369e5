#pragma once
// Rules for tests, written as the table stores them: a test names the values a user or a
// file would have given, and gets the rule every way in would have read from them.
#include <optional>
#include <string>
#include <vector>

#include "app/list_columns.h"
#include "app/main_model.h"
#include "app/rule_list_views.h"
#include "platform/table_model.h"
#include "rulepacks/rule_review.h"
#include "storage/rule_database.h"
#include "storage/rule_list.h"
#include "storage/rule_store.h"
#include "storage/rule_values.h"

namespace vantrel::fixtures {

// A review's concern as the user reads it: its rule's index and its line of text.
struct ShownConcern {
  std::size_t index;
  std::string text;
  bool operator==(const ShownConcern&) const = default;
};
inline std::vector<ShownConcern> Shown(const std::vector<RuleConcern>& concerns) {
  std::vector<ShownConcern> shown;
  for (const RuleConcern& concern : concerns) shown.push_back({concern.index, DescribeRuleConcern(concern)});
  return shown;
}

// A rule as the table's row holds it, field by field: what a test expects to find stored.
struct PopupRow {
  std::string title, className, sizeText, action, sourcePath;
  PopupValues Values() const { return {title, className, sizeText, action, sourcePath}; }
  bool operator==(const PopupRow&) const = default;
};
struct ProcessRow {
  std::string title, processName, ruleText, path;
  ProcessValues Values() const { return {title, processName, ruleText, path}; }
  bool operator==(const ProcessRow&) const = default;
};

// Every row of a table as stored, in the engine's order.
inline std::vector<PopupRow> PopupRows(RuleDatabase& db) {
  std::vector<PopupRow> rows;
  for (const Record& r : db.Select("select * from 弹窗拦截").value_or(std::vector<Record>{}))
    rows.push_back({r.Get("窗口标题"), r.Get("窗口类名"), r.Get("窗口大小"), r.Get("拦截方式"), r.Get("弹窗来源")});
  return rows;
}
inline std::vector<ProcessRow> ProcessRows(RuleDatabase& db) {
  std::vector<ProcessRow> rows;
  for (const Record& r : db.Select("select * from 进程列表").value_or(std::vector<Record>{}))
    rows.push_back({r.Get("主程序名"), r.Get("进程名称"), r.Get("规则文本"), r.Get("文件路径")});
  return rows;
}

inline PopupRule Popup(const PopupValues& values, RecordId record = 0) { return PopupRuleFromValues(values, record); }
inline ProcessRule Process(const ProcessValues& values, RecordId record = 0) {
  return ProcessRuleFromValues(values, record);
}

inline std::vector<PopupRule> PopupRulesOf(const std::vector<PopupValues>& values) {
  std::vector<PopupRule> rules;
  for (const PopupValues& v : values) rules.push_back(Popup(v));
  return rules;
}
inline std::vector<ProcessRule> ProcessRulesOf(const std::vector<ProcessValues>& values) {
  std::vector<ProcessRule> rules;
  for (const ProcessValues& v : values) rules.push_back(Process(v));
  return rules;
}

template <typename Rule>
RuleList<Rule> ListOf(std::vector<Rule> rules) {
  RuleList<Rule> list;
  list.Replace(std::move(rules));
  return list;
}

inline bool AddPopup(RuleDatabase& db, const PopupValues& values) { return RuleStore(db).Add(Popup(values)); }
inline bool AddPopup(RuleDatabase& db, const PopupRule& rule) { return RuleStore(db).Add(rule); }
inline bool AddProcess(RuleDatabase& db, const ProcessValues& values) { return RuleStore(db).Add(Process(values)); }
inline bool AddProcess(RuleDatabase& db, const ProcessRule& rule) { return RuleStore(db).Add(rule); }

// The rules of a table as the main window would list them.
inline void FillPopupRuleTable(RuleDatabase& db, const VersionInfo& versions, TableModel& table,
                               const FileSystem* files = nullptr) {
  ShowPopupRules(ListOf(RuleStore(db).LoadPopupRules().value_or(std::vector<PopupRule>{})), versions, table, files);
}
inline void FillProcessRuleTable(RuleDatabase& db, TableModel& table) {
  ShowProcessRules(ListOf(RuleStore(db).LoadProcessRules().value_or(std::vector<ProcessRule>{})), table);
}

// A rule given as its list row's cells, added to the rules and to the list that shows
// them, as loading it from the database would: 弹窗拦截列表's (place, title, class, size,
// action, description, source, record) and 进程列表's (place, title, process name, rule
// text, path, record). Missing cells read as empty.
inline std::string CellOf(const std::vector<std::string>& cells, std::size_t i) {
  return i < cells.size() ? cells[i] : std::string();
}
inline RecordId RecordOfCell(const std::string& cell) { return cell.empty() ? 0 : std::stoll(cell); }

inline void AppendPopupRow(PopupRules& rules, const std::vector<std::string>& cells) {
  std::vector<PopupRule> all = rules.All();
  all.push_back(Popup({CellOf(cells, 1), CellOf(cells, 2), CellOf(cells, 3), CellOf(cells, 4), CellOf(cells, 6)},
                      RecordOfCell(CellOf(cells, 7))));
  rules.Replace(std::move(all));
}
inline void AppendPopupRow(MainModel& model, const std::vector<std::string>& cells) {
  AppendPopupRow(model.popupRules, cells);
  model.弹窗拦截列表.AppendRow(cells);
}

inline void AppendProcessRow(ProcessRules& rules, const std::vector<std::string>& cells) {
  std::vector<ProcessRule> all = rules.All();
  all.push_back(Process({CellOf(cells, 1), CellOf(cells, 2), CellOf(cells, 3), CellOf(cells, 4)},
                        RecordOfCell(CellOf(cells, 5))));
  rules.Replace(std::move(all));
}
inline void AppendProcessRow(MainModel& model, const std::vector<std::string>& cells) {
  AppendProcessRow(model.processRules, cells);
  model.进程列表.AppendRow(cells);
}

// A process rule's text changed, or every rule of a kind gone, in the rules and their list.
inline void SetProcessRuleText(ProcessRules& rules, std::size_t index, const std::string& ruleText) {
  std::vector<ProcessRule> all = rules.All();
  ProcessValues values = ValuesOf(all.at(index));
  values[2] = ruleText;
  all[index] = Process(values, all[index].record);
  rules.Replace(std::move(all));
}
inline void SetProcessRuleText(MainModel& model, std::size_t index, const std::string& ruleText) {
  SetProcessRuleText(model.processRules, index, ruleText);
  model.进程列表.SetCell(index, kRuleTextColumn, ruleText);
}
inline void ClearProcessRules(MainModel& model) {
  model.processRules.Replace({});
  model.进程列表.Clear();
}
inline void ClearPopupRules(MainModel& model) {
  model.popupRules.Replace({});
  model.弹窗拦截列表.Clear();
}

}  // namespace vantrel::fixtures
