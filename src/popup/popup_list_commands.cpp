#include "popup/popup_list_commands.h"

#include "app/app.h"
#include "app/rule_pack_commands.h"
#include "app/rule_pack_texts.h"
#include "app/rule_files.h"
#include "app/settings.h"
#include "app/statement_failure.h"
#include "popup/popup_monitor.h"
#include "popup/popup_rule_editor.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

constexpr const char* kAdd = "添加";
constexpr const char* kModify = "修改";

const std::string& SelectedCell(const App& app, std::size_t column) {
  const TableModel& list = app.Model().弹窗拦截列表;
  return list.Cell(static_cast<std::size_t>(list.Selection()), column);  // -1 reads as empty
}

}  // namespace

void ShowPopupListMenu(App& app) {
  const int chosen = app.Ports().menus.ShowMenu({{"添加规则"}, {"修改规则"}, {"删除规则"}, {"清空规则"}, {""},
                                                 {"定位文件"}, {""}, {"开始拦截"}, {"停止拦截"}, {""},
                                                 {text::kExportRulesItem}, {text::kImportRulesItem}});
  switch (chosen) {
    case 0: OpenPopupRuleEditor(app, kAdd); break;
    case 1: OpenPopupRuleEditor(app, kModify); break;
    case 2: DeletePopupRule(app); break;
    case 3: ClearPopupRules(app); break;
    case 5: LocatePopupSource(app); break;
    case 7: StartInterception(app); break;
    case 8: StopInterception(app); break;
    case 10: ExportRules(app, RuleKind::Popup); break;
    case 11: ImportRulesFromDialog(app); break;
    default: break;
  }
}

void OnPopupListDoubleClick(App& app) {
  if (app.Model().弹窗拦截列表.Selection() >= 0) OpenPopupRuleEditor(app, kModify);
}

namespace {

// A failed save opens the editor again with what it held, until the rule is stored or the
// user gives it up; it keeps its mode, record and keep-hidden flag.
void RunEditor(App& app, PopupRuleEditor& editor) {
  do {
    app.Ports().view.SetVisible(false);
    app.Ports().editors.RunPopupEditor(editor);
  } while (editor.Unsaved());
}

}  // namespace

void OpenPopupRuleEditor(App& app, const std::string& mode) {
  PopupRuleEditor editor(app, {mode, false});
  RunEditor(app, editor);
}

void AddPopupRuleFromTray(App& app) {
  PopupRuleEditor editor(app, {kAdd, !app.Ports().view.IsVisible()});
  RunEditor(app, editor);
}

void DeletePopupRule(App& app) {
  if (app.Model().数据库连接1.ExecuteStatement(DeletePopupRuleStatement(SelectedCell(app, kPopupRecordColumn)))) {
    app.LoadPopupRules();
  } else {
    ReportFailedStatement(app, "删除数据失败");
  }
}

void ClearPopupRules(App& app) {
  const AppPorts& ports = app.Ports();
  ports.dialogs.Beep();
  if (!ports.dialogs.Ask("是否删除全部数据，请确认当前操作")) return;
  const TableModel& list = app.Model().弹窗拦截列表;
  const std::size_t rows = list.RowCount();
  for (std::size_t row = 0; row < rows; ++row)
    app.Model().数据库连接1.ExecuteStatement(DeletePopupRuleStatement(list.Cell(row, kPopupRecordColumn)));
  app.LoadPopupRules();
}

void LocatePopupSource(App& app) {
  const std::string path = SelectedCell(app, 6);
  if (RevealRuleFile(app, path)) app.AppendLogLine("     弹窗拦截定位文件 " + path);
}

}  // namespace vantrel
