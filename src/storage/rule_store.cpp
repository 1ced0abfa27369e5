/*
 * Builds the statement text for each rule operation from the table and column names of
 * RuleKindTraits, binds every value as a numbered parameter, and runs it on the RuleDatabase the
 * store holds by reference. Loading reads each row by column name into the kind's value array,
 * rebuilds the rule, and then sets its hits and enabled flag, which sit outside the rule's values.
 * Single changes go through Execute and batches through ExecuteTransaction. Hit counts and
 * hidden-window saves use the WithoutWaiting variants. The member templates are explicitly
 * instantiated at the end for PopupRule and ProcessRule.
 */
#include "storage/rule_store.h"

#include <charconv>
#include <string>
#include <utility>

#include "storage/rule_hits.h"
#include "storage/rule_kinds.h"
#include "storage/rule_tables.h"
#include "storage/rule_values.h"

namespace vantrel {

namespace {

// Joins the names with commas and no spaces: {"a","b","c"} gives "a,b,c".
template <std::size_t N>
std::string ColumnList(const std::array<const char*, N>& columns) {
  std::string list;
  // A comma goes before every name but the first, chosen by whether the list is still empty.
  for (const char* column : columns) (list += list.empty() ? "" : ",") += column;
  return list;
}


// The numbered placeholders follow the column order, so values[i] binds to columns[i]: columns a,
// b, c on table T give "insert into T(a,b,c) values (?1,?2,?3)". The record column is not among
// them.
template <std::size_t N>
BoundStatement InsertOf(const char* table, const std::array<const char*, N>& columns,
                        const std::array<std::string, N>& values) {
  std::string text = std::string("insert into ") + table + "(" + ColumnList(columns) + ") values (";
  for (std::size_t i = 0; i < N; ++i) text += (i == 0 ? "?" : ",?") + std::to_string(i + 1);
  return {text + ")", {values.begin(), values.end()}};
}

// Sets every column of the kind and picks the row by record number, which takes the placeholder
// after the last value: two columns give "update T set a=?1,b=?2 where <record>=?3".
template <std::size_t N>
BoundStatement UpdateOf(const char* table, const std::array<const char*, N>& columns,
                        const std::array<std::string, N>& values, RecordId record) {
  std::string text = std::string("update ") + table + " set ";
  for (std::size_t i = 0; i < N; ++i) text += (i == 0 ? "" : ",") + std::string(columns[i]) + "=?" + std::to_string(i + 1);
  text += std::string(" where ") + kRecordColumn + "=?" + std::to_string(N + 1);
  BoundStatement statement{text, {values.begin(), values.end()}};
  // Appended after the column values so that its position matches ?N+1.
  statement.values.emplace_back(record);
  return statement;
}

// Removes the rows whose record column equals the number bound as ?1.
BoundStatement DeleteOf(const char* table, RecordId record) {
  return {std::string("delete from ") + table + " where " + kRecordColumn + "=?1", {record}};
}

// Parses the leading digits of the stored record text; text that does not start with a number
// leaves 0, the value that names no row.
RecordId RecordOf(const std::string& text) {
  RecordId record = 0;
  std::from_chars(text.data(), text.data() + text.size(), record);
  return record;
}

// Every column by its name: a file whose later columns could not be added (a read-only
// file of an earlier version) still lists and enforces its rules, each missing value read
// as empty.
template <typename Rule>
std::optional<std::vector<Rule>> LoadRules(RuleDatabase& db) {
  using Kind = RuleKindTraits<Rule>;
  const auto rows = db.Select(std::string("select * from ") + Kind::kTable);
  // A failed select gives nullopt, which callers can tell apart from a table with no rows, which
  // gives an empty vector.
  if (!rows) return std::nullopt;
  std::vector<Rule> rules;
  rules.reserve(rows->size());
  for (const Record& row : *rows) {
    typename Kind::Values values;
    // values[i] takes the column at the same index of kColumns, the order FromValues reads them
    // in.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = row.Get(Kind::kColumns[i]);
    rules.push_back(Kind::FromValues(values, RecordOf(row.Get(kRecordColumn))));
    // Hits and the enabled flag are set after FromValues, because they are not part of the kind's
    // values.
    rules.back().hits = HitsFromValues(row.Get(kHitCountColumn), row.Get(kLastHitColumn));
    // Only a stored 0 switches a rule off: a file that lacks the column keeps every rule on.
    rules.back().enabled = row.Get(kEnabledColumn) != "0";
  }
  return rules;
}

template <typename Rule>
BoundStatement InsertOf(const Rule& rule) {
  return InsertOf(RuleKindTraits<Rule>::kTable, RuleKindTraits<Rule>::kColumns, ValuesOf(rule));
}

}  // namespace

template <typename Rule>
std::optional<std::vector<Rule>> RuleStore::Load() {
  return LoadRules<Rule>(m_db);
}

template <typename Rule>
bool RuleStore::Add(const Rule& rule) {
  return m_db.Execute(InsertOf(rule));
}

// An operation on record 0 returns whatever Refuse returns, without running any statement.
bool RuleStore::NoRecord() { return m_db.Refuse(); }

template <typename Rule>
bool RuleStore::Change(const Rule& rule) {
  if (rule.record == 0) return NoRecord();
  return m_db.Execute(UpdateOf(RuleKindTraits<Rule>::kTable, RuleKindTraits<Rule>::kColumns, ValuesOf(rule), rule.record));
}

template <typename Rule>
bool RuleStore::SetEnabled(RecordId record, bool enabled) {
  if (record == 0) return NoRecord();
  // Only the enabled column is written, bound as the integer 1 or 0, so the rule's values and hits
  // are left as they are.
  return m_db.Execute({std::string("update ") + RuleKindTraits<Rule>::kTable + " set " + kEnabledColumn + "=?1 where " +
                           kRecordColumn + "=?2",
                       {std::int64_t{enabled ? 1 : 0}, record}});
}

template <typename Rule>
bool RuleStore::Delete(RecordId record) {
  return record == 0 ? NoRecord() : m_db.Execute(DeleteOf(RuleKindTraits<Rule>::kTable, record));
}

// One bound statement, so a hit never rewrites the rule's own values.
static BoundStatement HitOf(const char* table, RecordId record, const std::string& when) {
  // The count is raised inside the statement from its stored value, so no earlier read of the
  // count is needed. The time binds as ?1 and the record as ?2.
  return {std::string("update ") + table + " set " + kHitCountColumn + "=" + kHitCountColumn + "+1," + kLastHitColumn +
              "=?1 where " + kRecordColumn + "=?2",
          {when, record}};
}

// Adds a batch of hits in one step: a RuleHitsSince with count 3 raises the stored count by 3 and
// sets the last-hit time to its `last`.
static BoundStatement HitsOf(const char* table, const RuleHitsSince& hits) {
  return {std::string("update ") + table + " set " + kHitCountColumn + "=" + kHitCountColumn + "+?1," +
              kLastHitColumn + "=?2 where " + kRecordColumn + "=?3",
          {static_cast<std::int64_t>(hits.count), hits.last, hits.record}};
}

// Popup hits come first, then process hits. All of them go into one transaction that, like a
// single hit, does not wait for a locked file.
bool RuleStore::RecordHits(const std::vector<RuleHitsSince>& popup, const std::vector<RuleHitsSince>& process) {
  std::vector<BoundStatement> statements;
  statements.reserve(popup.size() + process.size());
  for (const RuleHitsSince& hits : popup) statements.push_back(HitsOf(kPopupTable, hits));
  for (const RuleHitsSince& hits : process) statements.push_back(HitsOf(kProcessTable, hits));
  return m_db.ExecuteTransactionWithoutWaiting(statements);
}

bool RuleStore::RecordPopupHit(RecordId record, const std::string& when) {
  return record == 0 ? NoRecord() : m_db.ExecuteWithoutWaiting(HitOf(kPopupTable, record, when));
}

bool RuleStore::RecordProcessHit(RecordId record, const std::string& when) {
  return record == 0 ? NoRecord() : m_db.ExecuteWithoutWaiting(HitOf(kProcessTable, record, when));
}

// Rows come in record order, at most `limit` of them. A row that HiddenWindowRowFrom cannot read
// is dropped instead of failing the whole load.
std::optional<std::vector<HiddenWindowRow>> RuleStore::LoadHiddenWindows(std::size_t limit) {
  // The limit in the statement: a table grown by another program is not read whole.
  const auto rows = m_db.Select(std::string("select * from ") + kHiddenTable + " order by " + kRecordColumn +
                                " limit " + std::to_string(limit));
  if (!rows) return std::nullopt;
  std::vector<HiddenWindowRow> record;
  for (const Record& row : *rows)
    if (std::optional<HiddenWindowRow> read = HiddenWindowRowFrom(row)) record.push_back(std::move(*read));
  return record;
}

// Replaces the whole table: the delete runs first, in the same transaction as the inserts, so an
// empty `rows` leaves the table empty.
bool RuleStore::SaveHiddenWindows(const std::vector<HiddenWindowRow>& rows) {
  std::vector<BoundStatement> statements;
  statements.reserve(rows.size() + 1);
  statements.push_back({std::string("delete from ") + kHiddenTable, {}});
  // One statement text serves every row; only its eight bound values change.
  const std::string insert = std::string("insert into ") + kHiddenTable + "(" + kHiddenWindowColumn + "," +
                             kHiddenProcessColumn + "," + kHiddenCreationColumn + "," + kHiddenClassColumn + "," +
                             kHiddenTitleColumn + "," + kHiddenProgramColumn + "," + kHiddenRuleColumn + "," +
                             kHiddenRestoredColumn + ") values (?1,?2,?3,?4,?5,?6,?7,?8)";
  // Numbers are bound as 64-bit integers and `restored` as 1 or 0, in the column order of the
  // insert text.
  for (const HiddenWindowRow& row : rows)
    statements.push_back({insert,
                          {static_cast<std::int64_t>(row.window), static_cast<std::int64_t>(row.processId),
                           static_cast<std::int64_t>(row.creationTime), row.className, row.title, row.program,
                           row.rule, static_cast<std::int64_t>(row.restored ? 1 : 0)}});
  return m_db.ExecuteTransactionWithoutWaiting(statements);
}

// The shared path by which AddAll and DeleteAll run their statements in one transaction.
bool RuleStore::RunAll(const std::vector<BoundStatement>& statements) { return m_db.ExecuteTransaction(statements); }

template <typename Rule>
bool RuleStore::AddAll(const std::vector<Rule>& rules) {
  std::vector<BoundStatement> statements;
  statements.reserve(rules.size());
  for (const Rule& rule : rules) statements.push_back(InsertOf(rule));
  return RunAll(statements);
}

template <typename Rule>
bool RuleStore::DeleteAll(const std::vector<RecordId>& records) {
  std::vector<BoundStatement> statements;
  statements.reserve(records.size());
  for (RecordId record : records) statements.push_back(DeleteOf(RuleKindTraits<Rule>::kTable, record));
  return RunAll(statements);
}

// Only these two kinds are instantiated; the header's extern declarations keep other files from
// instantiating them again.
template std::optional<std::vector<PopupRule>> RuleStore::Load<PopupRule>();
template std::optional<std::vector<ProcessRule>> RuleStore::Load<ProcessRule>();
template bool RuleStore::Add<PopupRule>(const PopupRule&);
template bool RuleStore::Add<ProcessRule>(const ProcessRule&);
template bool RuleStore::Change<PopupRule>(const PopupRule&);
template bool RuleStore::Change<ProcessRule>(const ProcessRule&);
template bool RuleStore::SetEnabled<PopupRule>(RecordId, bool);
template bool RuleStore::SetEnabled<ProcessRule>(RecordId, bool);
template bool RuleStore::Delete<PopupRule>(RecordId);
template bool RuleStore::Delete<ProcessRule>(RecordId);
template bool RuleStore::AddAll<PopupRule>(const std::vector<PopupRule>&);
template bool RuleStore::AddAll<ProcessRule>(const std::vector<ProcessRule>&);
template bool RuleStore::DeleteAll<PopupRule>(const std::vector<RecordId>&);
template bool RuleStore::DeleteAll<ProcessRule>(const std::vector<RecordId>&);

}  // namespace vantrel
