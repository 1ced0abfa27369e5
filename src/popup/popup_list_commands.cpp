#include "popup/popup_list_commands.h"

#include <vector>

#include "common/common_texts.h"
#include "common/rule_files.h"
#include "common/statement_failure.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

MenuItem Item(const char* text, PopupListCommand command) { return {text, static_cast<int>(command)}; }

}  // namespace

const std::string& PopupListCommands::SelectedCell(std::size_t column) const {
  return m_list.Cell(static_cast<std::size_t>(m_list.Selection()), column);  // -1 reads as empty
}

void PopupListCommands::ShowMenu() {
  using C = PopupListCommand;
  const std::vector<MenuItem> items = {
      Item(text::kPopupMenuAdd, C::kAdd),      Item(text::kPopupMenuChange, C::kChange),
      Item(text::kPopupMenuDelete, C::kDelete), Item(text::kPopupMenuClear, C::kClear),
      MenuSeparator(),                          Item(text::kPopupMenuLocate, C::kLocate),
      MenuSeparator(),                          Item(text::kPopupMenuStart, C::kStart),
      Item(text::kPopupMenuStop, C::kStop),     MenuSeparator(),
      Item(text::kExportRulesItem, C::kExport), Item(text::kImportRulesItem, C::kImport)};
  const int chosen = m_ports.menus.ShowMenu(items);
  if (chosen != kMenuDismissed) Run(static_cast<PopupListCommand>(chosen));
}

void PopupListCommands::Run(PopupListCommand command) {
  switch (command) {
    case PopupListCommand::kAdd: OpenEditor(EditorMode::kAdd); return;
    case PopupListCommand::kChange: OpenEditor(EditorMode::kModify); return;
    case PopupListCommand::kDelete: DeleteRule(); return;
    case PopupListCommand::kClear: ClearRules(); return;
    case PopupListCommand::kLocate: LocateSource(); return;
    case PopupListCommand::kStart: m_monitor.StartInterception(); return;
    case PopupListCommand::kStop: m_monitor.StopInterception(); return;
    case PopupListCommand::kExport: m_ports.ruleFiles.ExportRules(RuleKind::Popup); return;
    case PopupListCommand::kImport: m_ports.ruleFiles.ImportRulesFromDialog(); return;
  }
}

void PopupListCommands::OnDoubleClick() {
  if (m_list.Selection() >= 0) OpenEditor(EditorMode::kModify);
}

// A failed save opens the editor again with what it held, until the rule is stored or the
// user gives it up; it keeps its mode, record and keep-hidden flag.
void PopupListCommands::RunEditor(EditorOpening opening) {
  PopupRuleEditor editor(m_editorPorts, m_shared, m_list, opening);
  editor.Run(m_ports.editors);
}

void PopupListCommands::OpenEditor(EditorMode mode) { RunEditor({mode, false}); }

void PopupListCommands::AddFromTray() { RunEditor({EditorMode::kAdd, !m_ports.view.IsVisible()}); }

void PopupListCommands::DeleteRule() {
  if (m_shared.db.ExecuteStatement(DeletePopupRuleStatement(SelectedCell(kPopupRecordColumn)))) {
    m_shared.lists.LoadPopupRules();
  } else {
    ReportFailedStatement(m_ports.dialogs, m_shared.db, text::kDeleteRuleFailed);
  }
}

void PopupListCommands::ClearRules() {
  m_ports.dialogs.Beep();
  if (!m_ports.dialogs.Ask(text::kConfirmClearAll)) return;
  // One transaction: a locked or vanished file leaves every rule in place, never some of
  // them, and the user hears why.
  std::vector<std::string> statements;
  for (std::size_t row = 0; row < m_list.RowCount(); ++row)
    statements.push_back(DeletePopupRuleStatement(m_list.Cell(row, kPopupRecordColumn)));
  if (!statements.empty() && !m_shared.db.ExecuteTransaction(statements)) {
    ReportFailedStatement(m_ports.dialogs, m_shared.db, text::kDeleteRuleFailed);
    return;
  }
  m_shared.lists.LoadPopupRules();
}

void PopupListCommands::LocateSource() {
  const std::string path = SelectedCell(kPopupSourceColumn);
  if (RevealRuleFile({m_ports.files, m_ports.dialogs, m_ports.shell, m_ports.log}, path))
    m_ports.log.AppendLogLine(text::kLogPopupFileShown + path);
}

}  // namespace vantrel
