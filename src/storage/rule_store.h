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
  std::optional<std::vector<PopupRule>> LoadPopupRules();
  std::optional<std::vector<ProcessRule>> LoadProcessRules();

  // Each false, with LastFault saying why, when the statement fails. A rule without a
  // record number (0) names no row: changing or deleting it fails, as with no row selected.
  bool Add(const PopupRule& rule);
  bool Add(const ProcessRule& rule);
  bool Change(const PopupRule& rule);  // the row of rule.record
  bool Change(const ProcessRule& rule);
  bool DeletePopupRule(RecordId record);
  bool DeleteProcessRule(RecordId record);

  // One more hit of the rule stored under `record`, at `when`; its values stay as they are.
  // A file another program holds locked fails it at once: a hit is not worth a wait.
  bool RecordPopupHit(RecordId record, const std::string& when);
  bool RecordProcessHit(RecordId record, const std::string& when);
  bool RecordHits(const std::vector<RuleHitsSince>& popup, const std::vector<RuleHitsSince>& process) override;

  std::optional<std::vector<HiddenWindowRow>> LoadHiddenWindows(std::size_t limit) override;
  bool SaveHiddenWindows(const std::vector<HiddenWindowRow>& rows) override;

  // All of them in one transaction, or none.
  bool AddAll(const std::vector<PopupRule>& rules);
  bool AddAll(const std::vector<ProcessRule>& rules);
  bool DeletePopupRules(const std::vector<RecordId>& records);
  bool DeleteProcessRules(const std::vector<RecordId>& records);

  StatementFault LastFault() const override { return m_db.LastFault(); }
  RuleDatabase& Database() { return m_db; }
  const RuleDatabase& Database() const { return m_db; }

 private:
  bool RunAll(const std::vector<BoundStatement>& statements);
  bool NoRecord();

  RuleDatabase& m_db;
};

}  // namespace vantrel
