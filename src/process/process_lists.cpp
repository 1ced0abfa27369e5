#include "process/process_lists.h"

#include <iterator>

#include "app/app.h"
#include "app/statement_failure.h"
#include "platform/process_queries.h"
#include "process/process_monitor.h"
#include "process/process_rule_editor.h"
#include "process/process_texts.h"
#include "process/residual_pass.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

enum ProcessRuleItem { kAdd, kEdit, kDelete, kClear, kEndMain = 5, kLocateRule, kStart = 8, kStop };
enum ResidualItem { kOpen, kClose, kLocateResidual = 3 };

template <std::size_t N>
std::vector<MenuItem> MenuOf(const char* const (&texts)[N]) {
  std::vector<MenuItem> items;
  for (const char* item : texts) items.push_back({item});
  return items;
}

// A cell of the selected row; "" when no row is selected.
const std::string& SelectedCell(const TableModel& table, std::size_t column) {
  const int row = table.Selection();
  static const std::string kNone;
  return row < 0 ? kNone : table.Cell(static_cast<std::size_t>(row), column);
}

}  // namespace

void ShowProcessRuleMenu(App& app) {
  switch (app.Ports().menus.ShowMenu(MenuOf(text::kProcessRuleMenu))) {
    case kAdd: OpenProcessRuleEditor(app, "添加"); return;
    case kEdit: OpenProcessRuleEditor(app, "修改"); return;  // with or without a selected row
    case kDelete: DeleteProcessRule(app); return;
    case kClear: ClearProcessRules(app); return;
    case kEndMain: EndMainProcess(app); return;
    case kLocateRule: LocateRuleFile(app); return;
    case kStart: StartProcessMonitoring(app); return;
    case kStop: StopProcessMonitoring(app); return;
    default: return;
  }
}

void ShowResidualMenu(App& app) {
  switch (app.Ports().menus.ShowMenu(MenuOf(text::kResidualMenu))) {
    case kOpen: OpenProcessMonitoring(app); return;
    case kClose: CloseProcessMonitoring(app); return;
    case kLocateResidual: LocateResidualFile(app); return;
    default: return;
  }
}

void OnProcessRuleDoubleClick(App& app) {
  if (app.Model().进程列表.Selection() >= 0) OpenProcessRuleEditor(app, "修改");
}

void DeleteProcessRule(App& app) {
  MainModel& model = app.Model();
  const std::string statement = DeleteProcessRuleStatement(SelectedCell(model.进程列表, kProcessRecordColumn));
  if (model.数据库连接1.ExecuteStatement(statement)) {
    app.LoadProcessRules();
    return;
  }
  ReportFailedStatement(app, text::kDeleteRuleFailed);
}

void ClearProcessRules(App& app) {
  Dialogs& dialogs = app.Ports().dialogs;
  dialogs.Beep();
  if (!dialogs.Ask(text::kConfirmClearAll)) return;
  MainModel& model = app.Model();
  const std::size_t rows = model.进程列表.RowCount();
  for (std::size_t row = 0; row < rows; ++row)
    model.数据库连接1.ExecuteStatement(DeleteProcessRuleStatement(model.进程列表.Cell(row, kProcessRecordColumn)));
  app.LoadProcessRules();
}

void EndMainProcess(App& app) {
  const std::string name = SelectedCell(app.Model().进程列表, kRuleMainNameColumn);
  app.AppendLogLine(text::kLogMainEnded + name);
  // Never the program itself: that would leave its tray icon behind.
  TerminateProcessByName(app.Ports().processes, name, false, app.Ports().self.ProcessId());
}

void LocateRuleFile(App& app) {
  const std::string path = SelectedCell(app.Model().进程列表, kRulePathColumn);
  app.Ports().shell.RevealFileInFolder(path);
  app.AppendLogLine(text::kLogProcessFileShown + path);
}

void LocateResidualFile(App& app) {
  const std::string path = SelectedCell(app.Model().程序终结列表, kResidualPathColumn);
  if (path == kChildNotRunning) return;
  app.Ports().shell.RevealFileInFolder(path);
  app.AppendLogLine(text::kLogProcessFileShown + path);
}

}  // namespace vantrel
