#pragma once
// The commands of 弹窗拦截列表: its right-click menu, its double-click, and the tray's
// add item.
#include "common/list_commands.h"
#include "platform/table_model.h"
#include "popup/popup_monitor.h"

namespace vantrel {

// The menu's items, as their commands.
enum class PopupListCommand { kAdd = 1, kChange, kDelete, kClear, kLocate, kStart, kStop, kExport, kImport,
                              kRestoreHidden, kSubscriptions };

// Opens the window of the subscribed lists (the menu's last item).
class SubscriptionWindowOpener {
 public:
  virtual ~SubscriptionWindowOpener() = default;
  virtual void OpenSubscriptionWindow() = 0;
};

class PopupListCommands {
 public:
  // `list` is the view of `rules`: its selection is the index of the chosen rule.
  PopupListCommands(RuleListPorts ports, const TableModel& list, const PopupRules& rules, PopupMonitor& monitor,
                    SubscriptionWindowOpener& subscriptions);

  void ShowMenu();
  void OnDoubleClick();
  void Run(PopupListCommand command);

  void OpenEditor(EditorMode mode) { m_rules.OpenEditor(mode); }
  // The tray's "拦截弹窗-添加": a main window hidden before stays hidden afterwards.
  void AddFromTray() { m_rules.AddFromTray(); }
  void DeleteRule() { m_rules.DeleteSelected(); }
  // A click on the 启用 cell of the list's row `row` switches its rule off or on.
  void SwitchRuleAt(int row) { m_rules.SwitchRuleAt(row); }
  // Asks first; then deletes every listed rule in one transaction and refills the list, or,
  // when that fails, deletes none and says "删除数据失败" with the cause.
  void ClearRules() { m_rules.ClearAll(); }
  void LocateSource();
  // Shows again every living window the selected rule hid; nothing without a selection.
  void RestoreHiddenOfSelected();

 private:
  // The rule of the selected row, wherever a sort has put it; none without a selection.
  const PopupRule* SelectedRule() const;
  bool HasHiddenWindows(RecordId rule);

  RuleListCommands m_rules;
  const PopupRules& m_popupRules;
  PopupMonitor& m_monitor;
  SubscriptionWindowOpener& m_subscriptions;
};

}  // namespace vantrel
