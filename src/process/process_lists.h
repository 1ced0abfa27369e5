#pragma once
// The right-click menus of 进程列表 and 程序终结列表, the commands behind their items, and
// the process rule editor opened from them or from the tray.
#include "common/list_commands.h"
#include "platform/own_process.h"
#include "platform/process_ports.h"
#include "platform/table_model.h"
#include "process/process_monitor.h"

namespace vantrel {

// The items of 进程管理菜单 and 残留进程菜单, as their commands.
enum class ProcessListCommand {
  kAdd = 1, kEdit, kDelete, kClear, kEndMain, kLocateRule, kStart, kStop, kExport, kImport,
  kOpenMonitoring, kCloseMonitoring, kLocateResidual
};

// What only this list's commands call.
struct ProcessListPorts {
  Processes& processes;
  const OwnProcess& self;
};

class ProcessListCommands {
 public:
  // `list` is the view of `rules`: its selection is the index of the chosen rule.
  ProcessListCommands(RuleListPorts ports, ProcessListPorts own, const TableModel& list, const ProcessRules& rules,
                      const TableModel& residual,
                      ProcessMonitor& monitor);

  void ShowProcessRuleMenu();  // 进程管理菜单
  void ShowResidualMenu();     // 残留进程菜单
  void Run(ProcessListCommand command);
  // Opens the selected rule in the process rule editor; nothing without a selected row.
  void OnProcessRuleDoubleClick();

  // "添加数据" and "修改信息": hide the main window and run the editor modally.
  void OpenEditor(EditorMode mode) { m_rules.OpenEditor(mode); }
  // The tray's "残留进程-添加": a main window hidden before stays hidden afterwards.
  void AddFromTray() { m_rules.AddFromTray(); }
  // Deletes the selected rule without asking; "删除数据失败" when that fails (no row
  // selected included).
  void DeleteProcessRule() { m_rules.DeleteSelected(); }
  // A click on the 启用 cell of 进程列表's row `row` switches its rule off or on.
  void SwitchProcessRuleAt(int row) { m_rules.SwitchRuleAt(row); }
  // Asks first; then deletes every listed rule in one transaction and refills the list, or,
  // when that fails, deletes none and says "删除数据失败" with the cause.
  void ClearProcessRules() { m_rules.ClearAll(); }
  // Logs, then ends the first process of the selected rule's main program.
  void EndMainProcess();
  // Explorer on the selected rule's file; logged whether or not it opened.
  void LocateRuleFile();
  // Explorer on the selected leftover process's file; nothing at all for a child that
  // does not run.
  void LocateResidualFile();

 private:
  RuleListCommands m_rules;
  const ProcessRules& m_processRules;
  ProcessListPorts m_own;
  const TableModel& m_residual;
  ProcessMonitor& m_monitor;
};

}  // namespace vantrel
