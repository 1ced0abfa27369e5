#pragma once
// The commands of 弹窗拦截列表: its right-click menu, its double-click, and the tray's
// add item.
#include "common/logic_ports.h"
#include "platform/dialogs.h"
#include "platform/editor_windows.h"
#include "platform/main_view.h"
#include "platform/popup_menu.h"
#include "platform/shell.h"
#include "platform/table_model.h"
#include "popup/popup_monitor.h"
#include "popup/popup_rule_editor.h"

namespace vantrel {

// The menu's items, as their commands.
enum class PopupListCommand { kAdd = 1, kChange, kDelete, kClear, kLocate, kStart, kStop, kExport, kImport };

struct PopupListPorts {
  PopupMenus& menus;
  Dialogs& dialogs;
  MainView& view;
  EditorWindows& editors;
  Shell& shell;
  const FileSystem& files;
  ActivityLog& log;
  RuleFileCommands& ruleFiles;
};

class PopupListCommands {
 public:
  // `list` is the view of `rules`: its selection is the index of the chosen rule.
  PopupListCommands(PopupListPorts ports, PopupEditorPorts editorPorts, PopupEditorShared shared,
                    const TableModel& list, const PopupRules& rules, PopupMonitor& monitor)
      : m_ports(ports), m_editorPorts(editorPorts), m_shared(shared), m_list(list), m_rules(rules),
        m_monitor(monitor) {}

  void ShowMenu();
  void OnDoubleClick();
  void Run(PopupListCommand command);

  void OpenEditor(EditorMode mode);
  // The tray's "拦截弹窗-添加": a main window hidden before stays hidden afterwards.
  void AddFromTray();
  void DeleteRule();
  // Asks first; then deletes every listed rule in one transaction and refills the list, or,
  // when that fails, deletes none and says "删除数据失败" with the cause.
  void ClearRules();
  void LocateSource();

 private:
  void RunEditor(EditorOpening opening);
  const PopupRule* Selected() const { return m_rules.At(m_list.Selection()); }

  PopupListPorts m_ports;
  PopupEditorPorts m_editorPorts;
  PopupEditorShared m_shared;
  const TableModel& m_list;
  const PopupRules& m_rules;
  PopupMonitor& m_monitor;
};

}  // namespace vantrel
