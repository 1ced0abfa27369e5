#pragma once
// The right-click menus of 进程列表 and 程序终结列表, the commands behind their items, and
// the process rule editor opened from them or from the tray.
#include "common/logic_ports.h"
#include "platform/dialogs.h"
#include "platform/editor_windows.h"
#include "platform/main_view.h"
#include "platform/own_process.h"
#include "platform/popup_menu.h"
#include "platform/process_ports.h"
#include "platform/shell.h"
#include "platform/table_model.h"
#include "process/process_monitor.h"
#include "process/process_rule_editor.h"

namespace vantrel {

// The items of 进程管理菜单 and 残留进程菜单, as their commands.
enum class ProcessListCommand {
  kAdd = 1, kEdit, kDelete, kClear, kEndMain, kLocateRule, kStart, kStop, kExport, kImport,
  kOpenMonitoring, kCloseMonitoring, kLocateResidual
};

struct ProcessListPorts {
  PopupMenus& menus;
  Dialogs& dialogs;
  MainView& view;
  EditorWindows& editors;
  Shell& shell;
  const FileSystem& files;
  Processes& processes;
  const OwnProcess& self;
  ActivityLog& log;
  RuleFileCommands& ruleFiles;
};

class ProcessListCommands {
 public:
  // `list` is the view of `rules`: its selection is the index of the chosen rule.
  ProcessListCommands(ProcessListPorts ports, ProcessEditorPorts editorPorts, ProcessEditorShared shared,
                      const TableModel& list, const ProcessRules& rules, const TableModel& residual,
                      ProcessMonitor& monitor)
      : m_ports(ports), m_editorPorts(editorPorts), m_shared(shared), m_list(list), m_rules(rules),
        m_residual(residual), m_monitor(monitor) {}

  void ShowProcessRuleMenu();  // 进程管理菜单
  void ShowResidualMenu();     // 残留进程菜单
  void Run(ProcessListCommand command);
  // Opens the selected rule in the process rule editor; nothing without a selected row.
  void OnProcessRuleDoubleClick();

  // "添加数据" and "修改信息": hide the main window and run the editor modally.
  void OpenEditor(EditorMode mode);
  // The tray's "残留进程-添加": a main window hidden before stays hidden afterwards.
  void AddFromTray();
  // Deletes the selected rule without asking; "删除数据失败" when that fails (no row
  // selected included).
  void DeleteProcessRule();
  // Asks first; then deletes every listed rule in one transaction and refills the list, or,
  // when that fails, deletes none and says "删除数据失败" with the cause.
  void ClearProcessRules();
  // Logs, then ends the first process of the selected rule's main program.
  void EndMainProcess();
  // Explorer on the selected rule's file; logged whether or not it opened.
  void LocateRuleFile();
  // Explorer on the selected leftover process's file; nothing at all for a child that
  // does not run.
  void LocateResidualFile();

 private:
  void RunEditor(EditorOpening opening);
  void Reveal(const std::string& path);
  const ProcessRule* Selected() const { return m_rules.At(m_list.Selection()); }

  ProcessListPorts m_ports;
  ProcessEditorPorts m_editorPorts;
  ProcessEditorShared m_shared;
  const TableModel& m_list;
  const ProcessRules& m_rules;
  const TableModel& m_residual;
  ProcessMonitor& m_monitor;
};

}  // namespace vantrel
