#pragma once
// The rules as the logic reads and writes them: typed rules in, typed rules out. The only
// code that turns a rule into the table's rows and back; every value is bound, never
// pasted into a statement's text.
#include <optional>
#include <string>
#include <vector>

#include "storage/hidden_window_rows.h"
#include "storage/rule_database.h"
#include "storage/rule_hits.h"
#include "storage/rules.h"

namespace vantrel {

class RuleStore final : public RuleHitStore, public HiddenWindowStore {
 public:
  explicit RuleStore(RuleDatabase& db) : m_db(db) {}

  // Every rule of the table in the order the engine returns them; nullopt when the select
  // fails (no database, a damaged file).
  // Rule: PopupRule or ProcessRule (rule_kinds.h), the kind's table.
  template <typename Rule>
  std::optional<std::vector<Rule>> Load();
  std::optional<std::vector<PopupRule>> LoadPopupRules() { return Load<PopupRule>(); }
  std::optional<std::vector<ProcessRule>> LoadProcessRules() { return Load<ProcessRule>(); }

  // Each false, with LastFault saying why, when the statement fails. A rule without a
  // record number (0) names no row: changing or deleting it fails, as with no row selected.
  template <typename Rule>
  bool Add(const Rule& rule);
  template <typename Rule>
  bool Change(const Rule& rule);  // the row of rule.record
  template <typename Rule>
  bool Delete(RecordId record);
  // 启用 of the rule stored under `record`; its values and hits stay as they are.
  template <typename Rule>
  bool SetEnabled(RecordId record, bool enabled);
  bool DeletePopupRule(RecordId record) { return Delete<PopupRule>(record); }
  bool DeleteProcessRule(RecordId record) { return Delete<ProcessRule>(record); }

  // One more hit of the rule stored under `record`, at `when`; its values stay as they are.
  // A file another program holds locked fails it at once: a hit is not worth a wait.
  bool RecordPopupHit(RecordId record, const std::string& when);
  bool RecordProcessHit(RecordId record, const std::string& when);
  bool RecordHits(const std::vector<RuleHitsSince>& popup, const std::vector<RuleHitsSince>& process) override;

  std::optional<std::vector<HiddenWindowRow>> LoadHiddenWindows(std::size_t limit) override;
  bool SaveHiddenWindows(const std::vector<HiddenWindowRow>& rows) override;

  // All of them in one transaction, or none.
  template <typename Rule>
  bool AddAll(const std::vector<Rule>& rules);
  template <typename Rule>
  bool DeleteAll(const std::vector<RecordId>& records);
  bool DeletePopupRules(const std::vector<RecordId>& records) { return DeleteAll<PopupRule>(records); }
  bool DeleteProcessRules(const std::vector<RecordId>& records) { return DeleteAll<ProcessRule>(records); }

  StatementFault LastFault() const override { return m_db.LastFault(); }
  RuleDatabase& Database() { return m_db; }
  const RuleDatabase& Database() const { return m_db; }

 private:
  bool RunAll(const std::vector<BoundStatement>& statements);
  bool NoRecord();

  RuleDatabase& m_db;
};

// Defined in rule_store.cpp for both kinds.
extern template std::optional<std::vector<PopupRule>> RuleStore::Load<PopupRule>();
extern template std::optional<std::vector<ProcessRule>> RuleStore::Load<ProcessRule>();
extern template bool RuleStore::Add<PopupRule>(const PopupRule&);
extern template bool RuleStore::Add<ProcessRule>(const ProcessRule&);
extern template bool RuleStore::Change<PopupRule>(const PopupRule&);
extern template bool RuleStore::Change<ProcessRule>(const ProcessRule&);
extern template bool RuleStore::SetEnabled<PopupRule>(RecordId, bool);
extern template bool RuleStore::SetEnabled<ProcessRule>(RecordId, bool);
extern template bool RuleStore::Delete<PopupRule>(RecordId);
extern template bool RuleStore::Delete<ProcessRule>(RecordId);
extern template bool RuleStore::AddAll<PopupRule>(const std::vector<PopupRule>&);
extern template bool RuleStore::AddAll<ProcessRule>(const std::vector<ProcessRule>&);
extern template bool RuleStore::DeleteAll<PopupRule>(const std::vector<RecordId>&);
extern template bool RuleStore::DeleteAll<ProcessRule>(const std::vector<RecordId>&);

}  // namespace vantrel
