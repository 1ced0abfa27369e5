#pragma once
// Statement texts with their values quoted in, for tests of the database's own guards
// (one statement, no comments, no transaction control) and for writing a table the way an
// earlier version or another program would. The program itself binds every value
// (storage/rule_store.h).
#include <string>

#include <vector>

#include "fakes/rule_fixtures.h"
#include "storage/rule_database.h"
#include "storage/rule_values.h"

namespace vantrel::fixtures {

inline constexpr const char* kSelectPopupRules = "select * from 弹窗拦截";
inline constexpr const char* kSelectProcessRules = "select * from 进程列表";

// A statement text run as it stands, nothing bound: held to every guard a bound one is.
inline bool ExecuteText(RuleDatabase& db, const std::string& statement) { return db.Execute({statement, {}}); }

// Statement texts run in one transaction, nothing bound.
inline bool ExecuteTexts(RuleDatabase& db, const std::vector<std::string>& statements) {
  std::vector<BoundStatement> bound;
  for (const std::string& statement : statements) bound.push_back({statement, {}});
  return db.ExecuteTransaction(bound);
}

inline std::string QuoteValue(const std::string& value) {
  std::string quoted = "'";
  for (const char c : value) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

inline std::string AddPopupRuleStatement(const PopupValues& v) {
  return "insert into 弹窗拦截(窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源) values (" + QuoteValue(v[0]) + "," +
         QuoteValue(v[1]) + "," + QuoteValue(v[2]) + "," + QuoteValue(v[3]) + "," + QuoteValue(v[4]) + ")";
}
inline std::string AddPopupRuleStatement(const PopupRule& rule) { return AddPopupRuleStatement(ValuesOf(rule)); }

inline std::string ChangePopupRuleStatement(const PopupValues& v, const std::string& recordNumber) {
  return "update 弹窗拦截 set 窗口标题=" + QuoteValue(v[0]) + ",窗口类名=" + QuoteValue(v[1]) +
         ",窗口大小=" + QuoteValue(v[2]) + ",拦截方式=" + QuoteValue(v[3]) + ",弹窗来源=" + QuoteValue(v[4]) +
         " where 编号序列=" + recordNumber;
}

inline std::string DeletePopupRuleStatement(const std::string& recordNumber) {
  return "delete from 弹窗拦截 where 编号序列=" + recordNumber;
}

inline std::string AddProcessRuleStatement(const ProcessValues& v) {
  return "insert into 进程列表(主程序名,进程名称,规则文本,文件路径) values (" + QuoteValue(v[0]) + "," +
         QuoteValue(v[1]) + "," + QuoteValue(v[2]) + "," + QuoteValue(v[3]) + ")";
}
inline std::string AddProcessRuleStatement(const ProcessRule& rule) { return AddProcessRuleStatement(ValuesOf(rule)); }

inline std::string ChangeProcessRuleStatement(const ProcessValues& v, const std::string& recordNumber) {
  return "update 进程列表 set 主程序名=" + QuoteValue(v[0]) + ",进程名称=" + QuoteValue(v[1]) +
         ",规则文本=" + QuoteValue(v[2]) + ",文件路径=" + QuoteValue(v[3]) + " where 编号序列=" + recordNumber;
}

inline std::string DeleteProcessRuleStatement(const std::string& recordNumber) {
  return "delete from 进程列表 where 编号序列=" + recordNumber;
}

}  // namespace vantrel::fixtures
