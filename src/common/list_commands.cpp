#include "common/list_commands.h"

#include <vector>

#include "common/common_texts.h"
#include "common/rule_files.h"
#include "common/statement_failure.h"

namespace vantrel {

const std::string& SelectedCell(const TableModel& table, std::size_t column) {
  static const std::string kNoCell;
  const int row = table.Selection();
  return row < 0 ? kNoCell : table.Cell(static_cast<std::size_t>(row), column);
}

void RuleListCommands::RunEditor(EditorOpening opening) {
  if (m_kind.kind == RuleKind::Popup) m_ports.editors.RunPopupEditor(opening);
  else m_ports.editors.RunProcessEditor(opening);
}

void RuleListCommands::Reload() {
  if (m_kind.kind == RuleKind::Popup) m_ports.lists.LoadPopupRules();
  else m_ports.lists.LoadProcessRules();
}

// A change needs a rule to change: without a selected row there is none, and an empty
// editor could only fail to store what it captured.
void RuleListCommands::OpenEditor(EditorMode mode) {
  if (mode == EditorMode::kModify && !HasSelectedRule()) return;
  RunEditor({mode, false});
}

bool RuleListCommands::HasSelectedRule() const {
  const int row = m_table.SelectedSource();
  return row >= 0 && static_cast<std::size_t>(row) < m_kind.records().size();
}

void RuleListCommands::AddFromTray() { RunEditor({EditorMode::kAdd, !m_ports.view.IsVisible()}); }

// With no row selected the record is 0, which names no rule: the delete fails and says so.
void RuleListCommands::DeleteSelected() {
  const std::vector<RecordId> records = m_kind.records();
  // The rule the selected row was drawn from, wherever a sort has put the row.
  const int row = m_table.SelectedSource();
  const RecordId record =
      row >= 0 && static_cast<std::size_t>(row) < records.size() ? records[static_cast<std::size_t>(row)] : 0;
  RuleStore& store = m_ports.store;
  if (m_kind.kind == RuleKind::Popup ? store.DeletePopupRule(record) : store.DeleteProcessRule(record)) {
    Reload();
    return;
  }
  ReportFailedStatement(m_ports.dialogs, m_ports.store.Database(), text::kDeleteRuleFailed);
}

void RuleListCommands::SwitchRuleAt(int row) {
  const std::vector<RecordId> records = m_kind.records();
  const std::vector<bool> enabled = m_kind.enabled();
  const int source = m_table.SourceOf(row);
  if (source < 0 || static_cast<std::size_t>(source) >= records.size() || records.size() != enabled.size()) return;
  const auto at = static_cast<std::size_t>(source);
  RuleStore& store = m_ports.store;
  const bool switched = m_kind.kind == RuleKind::Popup ? store.SetEnabled<PopupRule>(records[at], !enabled[at])
                                                       : store.SetEnabled<ProcessRule>(records[at], !enabled[at]);
  if (switched) {
    Reload();
    return;
  }
  ReportFailedStatement(m_ports.dialogs, m_ports.store.Database(), text::kChangeRuleFailed);
}

void RuleListCommands::ClearAll() {
  m_ports.dialogs.Beep();
  if (!m_ports.dialogs.Ask(text::kConfirmClearAll)) return;
  // One transaction: a locked or vanished file leaves every rule in place, never some of
  // them, and the user hears why.
  const std::vector<RecordId> records = m_kind.records();
  RuleStore& store = m_ports.store;
  const bool deleted =
      m_kind.kind == RuleKind::Popup ? store.DeletePopupRules(records) : store.DeleteProcessRules(records);
  if (!records.empty() && !deleted) {
    ReportFailedStatement(m_ports.dialogs, m_ports.store.Database(), text::kDeleteRuleFailed);
    return;
  }
  Reload();
}

void RuleListCommands::RevealFile(const std::string& path, const char* shownLog) {
  const RevealPorts reveal{
      .files = m_ports.files, .dialogs = m_ports.dialogs, .shell = m_ports.shell, .log = m_ports.log};
  if (RevealRuleFile(reveal, path)) m_ports.log.AppendLogLine(shownLog + path);
}

}  // namespace vantrel
