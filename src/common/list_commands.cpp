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

void RuleListCommands::OpenEditor(EditorMode mode) { RunEditor({mode, false}); }

void RuleListCommands::AddFromTray() { RunEditor({EditorMode::kAdd, !m_ports.view.IsVisible()}); }

void RuleListCommands::DeleteSelected() {
  if (m_ports.db.ExecuteStatement(m_kind.deleteStatement(SelectedCell(m_kind.recordColumn)))) {
    Reload();
    return;
  }
  ReportFailedStatement(m_ports.dialogs, m_ports.db, text::kDeleteRuleFailed);
}

void RuleListCommands::ClearAll() {
  m_ports.dialogs.Beep();
  if (!m_ports.dialogs.Ask(text::kConfirmClearAll)) return;
  // One transaction: a locked or vanished file leaves every rule in place, never some of
  // them, and the user hears why.
  std::vector<std::string> statements;
  for (std::size_t row = 0; row < m_table.RowCount(); ++row)
    statements.push_back(m_kind.deleteStatement(m_table.Cell(row, m_kind.recordColumn)));
  if (!statements.empty() && !m_ports.db.ExecuteTransaction(statements)) {
    ReportFailedStatement(m_ports.dialogs, m_ports.db, text::kDeleteRuleFailed);
    return;
  }
  Reload();
}

void RuleListCommands::RevealFile(const std::string& path, const char* shownLog) {
  if (RevealRuleFile({m_ports.files, m_ports.dialogs, m_ports.shell, m_ports.log}, path))
    m_ports.log.AppendLogLine(shownLog + path);
}

}  // namespace vantrel
