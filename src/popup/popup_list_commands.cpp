#include "popup/popup_list_commands.h"

#include <vector>

#include "common/common_texts.h"
#include "popup/popup_texts.h"

namespace vantrel {

namespace {

MenuItem Item(const char* text, PopupListCommand command) { return {text, static_cast<int>(command)}; }

}  // namespace

PopupListCommands::PopupListCommands(RuleListPorts ports, const TableModel& list, const PopupRules& rules,
                                     PopupMonitor& monitor)
    : m_rules(ports, {RuleKind::Popup, RecordsOf(rules)}, list), m_popupRules(rules), m_monitor(monitor) {}

void PopupListCommands::ShowMenu() {
  using C = PopupListCommand;
  const std::vector<MenuItem> items = {
      Item(text::kPopupMenuAdd, C::kAdd),      Item(text::kPopupMenuChange, C::kChange),
      Item(text::kPopupMenuDelete, C::kDelete), Item(text::kPopupMenuClear, C::kClear),
      MenuSeparator(),                          Item(text::kPopupMenuLocate, C::kLocate),
      MenuSeparator(),                          Item(text::kPopupMenuStart, C::kStart),
      Item(text::kPopupMenuStop, C::kStop),     Item(text::kPopupMenuRestoreHidden, C::kRestoreHidden),
      MenuSeparator(),
      Item(text::kExportRulesItem, C::kExport), Item(text::kImportRulesItem, C::kImport)};
  const int chosen = m_rules.Ports().menus.ShowMenu(items);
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
    case PopupListCommand::kExport: m_rules.ExportRules(); return;
    case PopupListCommand::kImport: m_rules.ImportRules(); return;
    case PopupListCommand::kRestoreHidden: RestoreHiddenOfSelected(); return;
  }
}

void PopupListCommands::OnDoubleClick() {
  if (m_rules.Table().Selection() >= 0) OpenEditor(EditorMode::kModify);
}

void PopupListCommands::LocateSource() {
  const PopupRule* rule = m_popupRules.At(m_rules.Table().SelectedSource());
  m_rules.RevealFile(rule ? rule->sourcePath : std::string(), text::kLogPopupFileShown);
}

void PopupListCommands::RestoreHiddenOfSelected() {
  if (const PopupRule* rule = m_popupRules.At(m_rules.Table().Selection())) m_monitor.Hidden().RestoreRule(rule->record);
}

}  // namespace vantrel
