/*
 * Builds the two right-click menus from parallel text and command tables, greying items that would
 * do nothing, and dispatches the chosen item through Run. Rule-list work goes to the owned
 * RuleListCommands and switching to the ProcessMonitor; only ending a main program and locating
 * files read the selected rule or leftover row here.
 */
#include "process/process_lists.h"

#include <vector>

#include "platform/name_checks.h"
#include "platform/process_queries.h"
#include "process/process_texts.h"
#include "process/residual_pass.h"

namespace vantrel {

namespace {

using C = ProcessListCommand;

// The menu's texts in order, each with its command, greyed where `enabled` says it would do
// nothing; "" is a separator.
template <std::size_t N, typename Enabled>
std::vector<MenuItem> MenuOf(const char* const (&texts)[N], const C (&commands)[N], Enabled enabled) {
  // A text whose first character is '\0' becomes a separator and `enabled` is not asked for it;
  // every other item carries its command as its integer id, which ShowMenu hands back.
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < N; ++i)
    items.push_back(*texts[i] == '\0' ? MenuSeparator()
                                      : MenuItem{texts[i], static_cast<int>(commands[i]), enabled(commands[i]), {}});
  return items;
}

// Value-initialised to 0, which names no command since kAdd starts at 1; it only fills separator
// slots so both tables line up by index.
constexpr C kNone{};  // a separator's place

}  // namespace

// The rule list gets the process kind and the records and enabled flags read from `rules`, with
// `list` as its table.
ProcessListCommands::ProcessListCommands(RuleListPorts ports, ProcessListPorts own, const TableModel& list,
                                         const ProcessRules& rules, const TableModel& residual, ProcessMonitor& monitor)
    : m_rules(ports, {RuleKind::Process, RecordsOf(rules), EnabledOf(rules)}, list),
      m_processRules(rules),
      m_own(own),
      m_residual(residual),
      m_monitor(monitor) {}

void ProcessListCommands::ShowProcessRuleMenu() {
  static constexpr C kCommands[] = {C::kAdd,     C::kEdit,       C::kDelete, C::kClear, kNone,
                                    C::kEndMain, C::kLocateRule, kNone,      C::kStart, C::kStop,
                                    kNone,       C::kExport,     C::kImport};
  // What acts on the selected rule is greyed without one.
  const bool selected = m_rules.HasSelectedRule();
  // Without a selection only Add, Clear, Start, Stop, Export and Import stay enabled.
  const auto enabled = [selected](C command) {
    return selected || (command != C::kEdit && command != C::kDelete && command != C::kEndMain &&
                        command != C::kLocateRule);
  };
  const int chosen = m_rules.Ports().menus.ShowMenu(MenuOf(text::kProcessRuleMenu, kCommands, enabled));
  // A dismissed menu runs nothing; any other value is an id MenuOf set, so the cast gives back a
  // command.
  if (chosen != kMenuDismissed) Run(static_cast<C>(chosen));
}

void ProcessListCommands::ShowResidualMenu() {
  static constexpr C kCommands[] = {C::kOpenMonitoring, C::kCloseMonitoring, kNone, C::kLocateResidual};
  // A child that does not run has no file to show.
  const std::string& path = SelectedCell(m_residual, kResidualPathColumn);
  // Locate is greyed without a selected row, with an empty path, or with the not-running text in
  // the path column; both monitoring items always stay enabled.
  const bool locatable = m_residual.Selection() >= 0 && !path.empty() && path != text::kChildNotRunning;
  const auto enabled = [locatable](C command) { return locatable || command != C::kLocateResidual; };
  const int chosen = m_rules.Ports().menus.ShowMenu(MenuOf(text::kResidualMenu, kCommands, enabled));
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
    case C::kExport: m_rules.ExportRules(); return;
    case C::kImport: m_rules.ImportRules(); return;
    case C::kOpenMonitoring: m_monitor.OpenProcessMonitoring(); return;
    case C::kCloseMonitoring: m_monitor.CloseProcessMonitoring(); return;
    case C::kLocateResidual: LocateResidualFile(); return;
  }
}

void ProcessListCommands::OnProcessRuleDoubleClick() {
  if (m_rules.Table().Selection() >= 0) OpenEditor(EditorMode::kModify);
}

void ProcessListCommands::EndMainProcess() {
  const ProcessRule* rule = m_processRules.At(m_rules.Table().SelectedSource());
  const std::string name = rule ? rule->processName : std::string();
  // Never the program itself (that would leave its tray icon behind), nor a process of
  // the system's: the user is told instead.
  bool sparedProtected = false;
  // A zero processId is treated as nothing to end; with sparedProtected also set, the user is told
  // the process was spared.
  const ProcessEntry found = FindEndableProcess(m_own.processes, name, m_own.self.ProcessId(), &sparedProtected);
  if (found.processId == 0 && sparedProtected) {
    m_rules.Ports().log.AppendLogLine(text::kLogProtectedSpared + ShownText(name));
    m_rules.Ports().dialogs.ShowMessage(text::kProtectedNotEnded + ShownText(name));
    return;
  }
  // Also reached when nothing was found and nothing spared, an empty name from no selected rule
  // included: the line is logged and Terminate is skipped.
  m_rules.Ports().log.AppendLogLine(text::kLogMainEnded + name);
  if (found.processId != 0) m_own.processes.Terminate(found.processId, name, found.creationTime);
}

void ProcessListCommands::LocateRuleFile() {
  const ProcessRule* rule = m_processRules.At(m_rules.Table().SelectedSource());
  // Without a selected rule an empty path is passed, leaving RevealFile to deal with it.
  m_rules.RevealFile(rule ? rule->path : std::string(), text::kLogProcessFileShown);
}

void ProcessListCommands::LocateResidualFile() {
  const std::string path = SelectedCell(m_residual, kResidualPathColumn);
  // Only the not-running text is checked here, so an empty path still goes to RevealFile.
  if (path == text::kChildNotRunning) return;
  m_rules.RevealFile(path, text::kLogProcessFileShown);
}

}  // namespace vantrel
