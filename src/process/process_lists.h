#pragma once
// The right-click menus of 进程列表 and 程序终结列表 and the commands behind their items.
namespace vantrel {

class App;

void ShowProcessRuleMenu(App& app);  // 进程管理菜单
void ShowResidualMenu(App& app);     // 残留进程菜单
// Opens the selected rule in the process rule editor; nothing without a selected row.
void OnProcessRuleDoubleClick(App& app);

// Deletes the selected rule without asking; "删除数据失败" when that fails (no row
// selected included).
void DeleteProcessRule(App& app);
// Asks first; then one delete per row, results ignored, and one refill.
void ClearProcessRules(App& app);
// Logs, then ends the first process of the selected rule's main program.
void EndMainProcess(App& app);
// Explorer on the selected rule's file; logged whether or not it opened.
void LocateRuleFile(App& app);
// Explorer on the selected leftover process's file; nothing at all for a child that
// does not run.
void LocateResidualFile(App& app);

}  // namespace vantrel
