#include "popup/popup_list_commands.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "common/common_texts.h"
#include "popup/popup_texts.h"
#include "storage/subscribed_record.h"

namespace vantrel {

namespace {

MenuItem Item(const char* text, PopupListCommand command, bool enabled = true) {
  return {text, static_cast<int>(command), enabled, {}};
}

// One field of each of the user's own rules, in the list's order: 清空规则 leaves the
// subscribed lists' rules to their lists, and a subscribed rule's switch is kept by its list.
template <typename Value, typename Field>
std::function<std::vector<Value>()> OwnRulesField(const PopupRules& rules, Field field) {
  return [&rules, field] {
    std::vector<Value> values;
    for (const PopupRule& rule : rules.All())
      if (!IsSubscribedRecord(rule.record)) values.push_back(rule.*field);
    return values;
  };
}

}  // namespace

PopupListCommands::PopupListCommands(RuleListPorts ports, const TableModel& list, const PopupRules& rules,
                                     PopupMonitor& monitor, SubscriptionWindowOpener& subscriptions)
    : m_rules(ports, {RuleKind::Popup, OwnRulesField<RecordId>(rules, &PopupRule::record),
                       OwnRulesField<bool>(rules, &PopupRule::enabled)}, list),
      m_popupRules(rules),
      m_monitor(monitor),
      m_subscriptions(subscriptions) {}

// An item that would do nothing is greyed: those of a rule without a selected row, the
// switches on an empty list, and the restore item unless the selected rule hides and has
// a window of its own hidden now.
void PopupListCommands::ShowMenu() {
  using C = PopupListCommand;
  const PopupRule* selected = SelectedRule();
  const bool anyRule = m_popupRules.Size() > 0;
  const bool restorable = selected && selected->action == PopupAction::kHide && HasHiddenWindows(selected->record);
  const std::vector<MenuItem> items = {
      Item(text::kPopupMenuAdd, C::kAdd),
      Item(text::kPopupMenuChange, C::kChange, selected),
      Item(text::kPopupMenuDelete, C::kDelete, selected),
      Item(text::kPopupMenuClear, C::kClear),
      MenuSeparator(),
      Item(text::kPopupMenuLocate, C::kLocate, selected),
      MenuSeparator(),
      Item(text::kPopupMenuStart, C::kStart, anyRule),
      Item(text::kPopupMenuStop, C::kStop, anyRule),
      Item(text::kPopupMenuRestoreHidden, C::kRestoreHidden, restorable),
      MenuSeparator(),
      Item(text::kExportRulesItem, C::kExport),
      Item(text::kImportRulesItem, C::kImport),
      MenuSeparator(),
      Item(text::kSubscriptionsItem, C::kSubscriptions)};
  const int chosen = m_rules.Ports().menus.ShowMenu(items);
  if (chosen != kMenuDismissed) Run(static_cast<PopupListCommand>(chosen));
}

void PopupListCommands::Run(PopupListCommand command) {
  // A list's rule is kept by its list: changed or deleted there, never here.
  const PopupRule* selected = SelectedRule();
  if (selected != nullptr && IsSubscribedRecord(selected->record)) {
    if (command == PopupListCommand::kChange) return m_rules.Ports().dialogs.ShowWarning(text::kSubscribedRuleNotChanged);
    if (command == PopupListCommand::kDelete) return m_rules.Ports().dialogs.ShowWarning(text::kSubscribedRuleNotDeleted);
  }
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
    case PopupListCommand::kSubscriptions: m_subscriptions.OpenSubscriptionWindow(); return;
  }
}

void PopupListCommands::OnDoubleClick() {
  if (m_rules.Table().Selection() >= 0) Run(PopupListCommand::kChange);
}

const PopupRule* PopupListCommands::SelectedRule() const { return m_popupRules.At(m_rules.Table().SelectedSource()); }

bool PopupListCommands::HasHiddenWindows(RecordId rule) {
  const std::vector<HiddenWindow> hidden = m_monitor.Hidden().List();
  return std::any_of(hidden.begin(), hidden.end(), [rule](const HiddenWindow& entry) { return entry.rule == rule; });
}

void PopupListCommands::LocateSource() {
  const PopupRule* rule = SelectedRule();
  m_rules.RevealFile(rule ? rule->sourcePath : std::string(), text::kLogPopupFileShown);
}

void PopupListCommands::RestoreHiddenOfSelected() {
  if (const PopupRule* rule = SelectedRule()) m_monitor.Hidden().RestoreRule(rule->record);
}

}  // namespace vantrel
