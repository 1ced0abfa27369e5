/*
 * Keeps subscribed lists and their pop-up rules in two tables of the rule database, which
 * EnsureTables creates. Rows are read into Subscription and SubscribedRule values through NumberOf
 * and the column names below, and each write binds its values to numbered placeholders. Changes
 * that must land together go through one transaction: removing a list with its rules, or replacing
 * a list's rules along with its new state.
 */
#include "subscriptions/subscription_store.h"

#include <charconv>
#include <string>

#include "storage/rule_hits.h"
#include "storage/rule_tables.h"
#include "storage/rule_values.h"

namespace vantrel {

namespace {

constexpr const char* kIdColumn = "订阅序列";
constexpr const char* kAddressColumn = "订阅地址";
constexpr const char* kNameColumn = "订阅名称";
constexpr const char* kAdministratorColumn = "管理员设置";
constexpr const char* kEtagColumn = "实体标签";
constexpr const char* kLastModifiedColumn = "最后修改";
constexpr const char* kLastSuccessColumn = "最近成功";
constexpr const char* kLastAttemptColumn = "最近尝试";
constexpr const char* kLastErrorColumn = "最近错误";
constexpr const char* kFailureCountColumn = "失败次数";
constexpr const char* kFailureKindColumn = "失败类型";
constexpr const char* kRuleCountColumn = "规则数量";

// A text that does not start with a number reads as 0, and reading stops at the first non-digit:
// "" gives 0 and "12x" gives 12. A number past int64's range also leaves 0.
std::int64_t NumberOf(const std::string& text) {
  std::int64_t number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

// Builds a column definition that holds '' when a row leaves it out, and whose length the database
// itself keeps within `limit` characters.
std::string Text(const char* column, int limit) {
  return std::string(column) + " text not null default '' check (length(" + column + ") <= " +
         std::to_string(limit) + ")";
}
std::string Integer(const char* column) { return std::string(column) + " integer not null default 0"; }

// The address is unique, so adding the same address twice fails at the insert. Every other column
// has a default, which AddSubscription relies on when it writes the address alone.
std::string SubscriptionSchema() {
  return std::string("create table if not exists ") + kSubscriptionTable + "(" + kIdColumn +
         " integer primary key autoincrement," + Text(kAddressColumn, 255) + " unique," + Text(kNameColumn, 255) +
         "," + Integer(kEnabledColumn) + "," + Integer(kAdministratorColumn) + "," + Text(kEtagColumn, 1024) + "," +
         Text(kLastModifiedColumn, 255) + "," + Integer(kLastSuccessColumn) + "," + Integer(kLastAttemptColumn) +
         "," + Text(kLastErrorColumn, 1024) + "," + Integer(kFailureCountColumn) + "," + Integer(kFailureKindColumn) +
         "," + Integer(kRuleCountColumn) + ")";
}

std::string RuleSchema() {
  std::string schema = std::string("create table if not exists ") + kSubscribedRuleTable + "(" + kRecordColumn +
                       " integer primary key autoincrement," + Integer(kIdColumn);
  for (const char* column : kPopupColumns) schema += "," + Text(column, 255);
  // Unlike the Integer columns, a rule's enabled flag defaults to 1, so an inserted rule starts
  // switched on.
  schema += std::string(",") + kEnabledColumn + " integer not null default 1";
  schema += "," + Integer(kHitCountColumn) + "," + Text(kLastHitColumn, 255) + ")";
  return schema;
}

// Binds the list's id as ?1 and the rule's values from ?2 on. Placeholders meet columns by
// position, so ValuesOf must yield the values in the order of kPopupColumns.
BoundStatement InsertRule(RecordId subscription, const PopupRule& rule) {
  std::string text = std::string("insert into ") + kSubscribedRuleTable + "(" + kIdColumn;
  for (const char* column : kPopupColumns) text += std::string(",") + column;
  text += ") values (?1";
  for (std::size_t i = 0; i < kPopupColumns.size(); ++i) text += ",?" + std::to_string(i + 2);
  BoundStatement statement{text + ")", {subscription}};
  for (const std::string& value : ValuesOf(rule)) statement.values.emplace_back(value);
  return statement;
}

BoundStatement StateUpdate(const Subscription& s) {
  const std::string text = std::string("update ") + kSubscriptionTable + " set " + kNameColumn + "=?1," +
                           kEnabledColumn + "=?2," + kAdministratorColumn + "=?3," + kEtagColumn + "=?4," +
                           kLastModifiedColumn + "=?5," + kLastSuccessColumn + "=?6," + kLastAttemptColumn +
                           "=?7," + kLastErrorColumn + "=?8," + kFailureCountColumn + "=?9," +
                           kFailureKindColumn + "=?10," + kRuleCountColumn + "=?11 where " + kIdColumn + "=?12";
  // Bound in the order ?1 to ?12, so a change to the text above needs the same change at the same
  // place in this list.
  return {text,
          {s.name, std::int64_t{s.enabled}, std::int64_t{s.setByAdministrator}, s.etag, s.lastModified,
           s.lastSuccess, s.lastAttempt, s.lastError, std::int64_t{s.failureCount},
           static_cast<std::int64_t>(s.lastFailure), static_cast<std::int64_t>(s.ruleCount), s.id}};
}

// `where` is pasted into the text as it is, so it must be empty or start with a space. Rows come
// ordered by list, then by record, so each list's rules keep the order in which they were
// inserted.
std::optional<std::vector<SubscribedRule>> RulesWhere(RuleDatabase& db, const std::string& where) {
  const auto rows = db.Select(std::string("select * from ") + kSubscribedRuleTable + where + " order by " +
                              kIdColumn + "," + kRecordColumn);
  if (!rows) return std::nullopt;
  std::vector<SubscribedRule> rules;
  rules.reserve(rows->size());
  for (const Record& row : *rows) {
    PopupValues values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = row.Get(kPopupColumns[i]);
    SubscribedRule rule{PopupRuleFromValues(values, NumberOf(row.Get(kRecordColumn))), NumberOf(row.Get(kIdColumn)),
                        NumberOf(row.Get(kEnabledColumn)) != 0};
    rule.rule.hits = HitsFromValues(row.Get(kHitCountColumn), row.Get(kLastHitColumn));
    rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace

bool SubscriptionStore::EnsureTables() {
  // The rules table is created only if the subscriptions table was.
  return m_db.Execute({SubscriptionSchema(), {}}) && m_db.Execute({RuleSchema(), {}});
}

std::optional<std::vector<Subscription>> SubscriptionStore::LoadSubscriptions() {
  const auto rows = m_db.Select(std::string("select * from ") + kSubscriptionTable + " order by " + kIdColumn);
  if (!rows) return std::nullopt;
  std::vector<Subscription> list;
  for (const Record& row : *rows) {
    Subscription s;
    s.id = NumberOf(row.Get(kIdColumn));
    s.address = row.Get(kAddressColumn);
    s.name = row.Get(kNameColumn);
    s.enabled = NumberOf(row.Get(kEnabledColumn)) != 0;
    s.setByAdministrator = NumberOf(row.Get(kAdministratorColumn)) != 0;
    s.etag = row.Get(kEtagColumn);
    s.lastModified = row.Get(kLastModifiedColumn);
    s.lastSuccess = NumberOf(row.Get(kLastSuccessColumn));
    s.lastAttempt = NumberOf(row.Get(kLastAttemptColumn));
    s.lastError = row.Get(kLastErrorColumn);
    s.failureCount = static_cast<int>(NumberOf(row.Get(kFailureCountColumn)));
    const std::int64_t kind = NumberOf(row.Get(kFailureKindColumn));
    // A stored failure kind outside the range from 0 to kNotSaved reads as kNone.
    s.lastFailure = kind >= 0 && kind <= static_cast<std::int64_t>(FetchFailure::kNotSaved)
                        ? static_cast<FetchFailure>(kind)
                        : FetchFailure::kNone;
    s.ruleCount = static_cast<std::size_t>(NumberOf(row.Get(kRuleCountColumn)));
    list.push_back(std::move(s));
  }
  return list;
}

bool SubscriptionStore::AddSubscription(Subscription& subscription) {
  // Only the address is written first; the unique address makes a second add of it fail here, with
  // nothing stored.
  const std::string insert = std::string("insert into ") + kSubscriptionTable + "(" + kAddressColumn + ") values (?1)";
  if (!m_db.Execute({insert, {subscription.address}})) return false;
  // The highest id is taken as the new row's, because autoincrement gives each new row a larger id
  // than any before it.
  const auto rows = m_db.Select(std::string("select max(") + kIdColumn + ") as id from " + kSubscriptionTable);
  if (!rows || rows->empty()) return false;
  subscription.id = NumberOf(rows->front().Get("id"));
  // The other fields are then written by the same update as every later state change. If it fails,
  // the row keeps its defaults and the caller gets false.
  return SaveState(subscription);
}

bool SubscriptionStore::RemoveSubscription(RecordId id) {
  // Rules first, then the list, in one transaction, so a failure leaves both tables as they were.
  return m_db.ExecuteTransaction(
      {{std::string("delete from ") + kSubscribedRuleTable + " where " + kIdColumn + "=?1", {id}},
       {std::string("delete from ") + kSubscriptionTable + " where " + kIdColumn + "=?1", {id}}});
}

bool SubscriptionStore::SaveState(const Subscription& subscription) { return m_db.Execute(StateUpdate(subscription)); }

std::optional<std::vector<SubscribedRule>> SubscriptionStore::LoadRules(RecordId subscription) {
  return RulesWhere(m_db, std::string(" where ") + kIdColumn + "=" + std::to_string(subscription));
}

std::optional<std::vector<SubscribedRule>> SubscriptionStore::LoadAllRules() { return RulesWhere(m_db, ""); }

bool SubscriptionStore::ApplyUpdate(const Subscription& state, const std::vector<RecordId>& removed,
                                    const std::vector<PopupRule>& added) {
  std::vector<BoundStatement> statements;
  statements.reserve(removed.size() + added.size() + 1);
  // Each delete also matches the list's id, so a record number that belongs to another list
  // removes nothing.
  for (const RecordId record : removed)
    statements.push_back({std::string("delete from ") + kSubscribedRuleTable + " where " + kRecordColumn +
                              "=?1 and " + kIdColumn + "=?2",
                          {record, state.id}});
  for (const PopupRule& rule : added) statements.push_back(InsertRule(state.id, rule));
  // Written in the same transaction as the rule changes, so the rules and the list's state change
  // together or not at all.
  statements.push_back(StateUpdate(state));
  return m_db.ExecuteTransaction(statements);
}

bool SubscriptionStore::SetRuleEnabled(RecordId record, bool enabled) {
  // Matched by the rule's record number alone, not by the list's id.
  return m_db.Execute({std::string("update ") + kSubscribedRuleTable + " set " + kEnabledColumn + "=?1 where " +
                           kRecordColumn + "=?2",
                       {std::int64_t{enabled}, record}});
}

bool SubscriptionStore::RecordHits(const std::vector<RuleHitsSince>& hits) {
  std::vector<BoundStatement> statements;
  for (const RuleHitsSince& hit : hits)
    statements.push_back({std::string("update ") + kSubscribedRuleTable + " set " + kHitCountColumn + "=" +
                              kHitCountColumn + "+?1," + kLastHitColumn + "=?2 where " + kRecordColumn + "=?3",
                          {static_cast<std::int64_t>(hit.count), hit.last, hit.record}});
  return m_db.ExecuteTransactionWithoutWaiting(statements);
}

}  // namespace vantrel
