#include "process/process_lists.h"

#include <vector>

#include "common/rule_files.h"
#include "common/statement_failure.h"
#include "platform/name_checks.h"
#include "platform/process_queries.h"
#include "process/process_texts.h"
#include "process/residual_pass.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

using C = ProcessListCommand;

// The menu's texts in order, each with its command; "" is a separator.
template <std::size_t N>
std::vector<MenuItem> MenuOf(const char* const (&texts)[N], const C (&commands)[N]) {
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < N; ++i)
    items.push_back(*texts[i] == '\0' ? MenuSeparator() : MenuItem{texts[i], static_cast<int>(commands[i])});
  return items;
}

constexpr C kNone{};  // a separator's place

// A cell of the selected row; "" when no row is selected.
const std::string& SelectedCell(const TableModel& table, std::size_t column) {
  const int row = table.Selection();
  static const std::string kNoCell;
  return row < 0 ? kNoCell : table.Cell(static_cast<std::size_t>(row), column);
}

}  // namespace

void ProcessListCommands::ShowProcessRuleMenu() {
  static constexpr C kCommands[] = {C::kAdd,     C::kEdit,       C::kDelete, C::kClear, kNone,
                                    C::kEndMain, C::kLocateRule, kNone,      C::kStart, C::kStop,
                                    kNone,       C::kExport,     C::kImport};
  const int chosen = m_ports.menus.ShowMenu(MenuOf(text::kProcessRuleMenu, kCommands));
  if (chosen != kMenuDismissed) Run(static_cast<C>(chosen));
}

void ProcessListCommands::ShowResidualMenu() {
  static constexpr C kCommands[] = {C::kOpenMonitoring, C::kCloseMonitoring, kNone, C::kLocateResidual};
  const int chosen = m_ports.menus.ShowMenu(MenuOf(text::kResidualMenu, kCommands));
  if (chosen != kMenuDismissed) Run(static_cast<C>(chosen));
}

void ProcessListCommands::Run(ProcessListCommand command) {
  switch (command) {
    case C::kAdd: OpenEditor(EditorMode::kAdd); return;
    case C::kEdit: OpenEditor(EditorMode::kModify); return;  // with or without a selected row
    case C::kDelete: DeleteProcessRule(); return;
    case C::kClear: ClearProcessRules(); return;
    case C::kEndMain: EndMainProcess(); return;
    case C::kLocateRule: LocateRuleFile(); return;
    case C::kStart: m_monitor.StartProcessMonitoring(); return;
    case C::kStop: m_monitor.StopProcessMonitoring(); return;
    case C::kExport: m_ports.ruleFiles.ExportRules(RuleKind::Process); return;
    case C::kImport: m_ports.ruleFiles.ImportRulesFromDialog(); return;
    case C::kOpenMonitoring: m_monitor.OpenProcessMonitoring(); return;
    case C::kCloseMonitoring: m_monitor.CloseProcessMonitoring(); return;
    case C::kLocateResidual: LocateResidualFile(); return;
  }
}

void ProcessListCommands::OnProcessRuleDoubleClick() {
  if (m_rules.Selection() >= 0) OpenEditor(EditorMode::kModify);
}

// Runs the editor until what the user meant to store is stored or given up: a failed save
// or a rule text sent back to be fixed opens the same editor again with the same values,
// mode, record and keep-hidden flag.
void ProcessListCommands::RunEditor(EditorOpening opening) {
  ProcessRuleEditor editor(m_editorPorts, m_shared, m_rules, opening);
  editor.Run(m_ports.editors);
}

void ProcessListCommands::OpenEditor(EditorMode mode) { RunEditor({mode, false}); }

void ProcessListCommands::AddFromTray() { RunEditor({EditorMode::kAdd, !m_ports.view.IsVisible()}); }

void ProcessListCommands::DeleteProcessRule() {
  const std::string statement = DeleteProcessRuleStatement(SelectedCell(m_rules, kProcessRecordColumn));
  if (m_shared.db.ExecuteStatement(statement)) {
    m_shared.lists.LoadProcessRules();
    return;
  }
  ReportFailedStatement(m_ports.dialogs, m_shared.db, text::kDeleteRuleFailed);
}

void ProcessListCommands::ClearProcessRules() {
  m_ports.dialogs.Beep();
  if (!m_ports.dialogs.Ask(text::kConfirmClearAll)) return;
  // One transaction: a locked or vanished file leaves every rule in place, never some of
  // them, and the user hears why.
  std::vector<std::string> statements;
  for (std::size_t row = 0; row < m_rules.RowCount(); ++row)
    statements.push_back(DeleteProcessRuleStatement(m_rules.Cell(row, kProcessRecordColumn)));
  if (!statements.empty() && !m_shared.db.ExecuteTransaction(statements)) {
    ReportFailedStatement(m_ports.dialogs, m_shared.db, text::kDeleteRuleFailed);
    return;
  }
  m_shared.lists.LoadProcessRules();
}

void ProcessListCommands::EndMainProcess() {
  const std::string name = SelectedCell(m_rules, kRuleMainNameColumn);
  // Never the program itself (that would leave its tray icon behind), nor a process of
  // the system's: the user is told instead.
  bool sparedProtected = false;
  const ProcessEntry found = FindEndableProcess(m_ports.processes, name, m_ports.self.ProcessId(), &sparedProtected);
  if (found.processId == 0 && sparedProtected) {
    m_ports.log.AppendLogLine(text::kLogProtectedSpared + ShownText(name));
    m_ports.dialogs.ShowMessage(text::kProtectedNotEnded + ShownText(name));
    return;
  }
  m_ports.log.AppendLogLine(text::kLogMainEnded + name);
  if (found.processId != 0) m_ports.processes.Terminate(found.processId, name, found.creationTime);
}

void ProcessListCommands::Reveal(const std::string& path) {
  if (RevealRuleFile({m_ports.files, m_ports.dialogs, m_ports.shell, m_ports.log}, path))
    m_ports.log.AppendLogLine(text::kLogProcessFileShown + path);
}

void ProcessListCommands::LocateRuleFile() { Reveal(SelectedCell(m_rules, kRulePathColumn)); }

void ProcessListCommands::LocateResidualFile() {
  const std::string path = SelectedCell(m_residual, kResidualPathColumn);
  if (path == text::kChildNotRunning) return;
  Reveal(path);
}

}  // namespace vantrel
