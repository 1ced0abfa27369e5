#include "process/process_rule_editor.h"

#include "app/app.h"
#include "app/settings.h"
#include "platform/process_queries.h"
#include "popup/window_picker.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

constexpr const char* kAdd = "添加";
constexpr const char* kModify = "修改";

void RunEditor(App& app, EditorOpening opening) {
  ProcessRuleEditor editor(app, std::move(opening));
  app.Ports().view.SetVisible(false);
  app.Ports().editors.RunProcessEditor(editor);
}

}  // namespace

ProcessRuleEditor::ProcessRuleEditor(App& app, EditorOpening opening) : m_app(app), m_opening(std::move(opening)) {
  if (m_opening.mode != kModify) return;
  const TableModel& list = m_app.Model().进程列表;
  const std::size_t row = static_cast<std::size_t>(list.Selection());  // -1 reads as empty cells
  m_opened = {list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3), list.Cell(row, 4)};
  m_record = list.Cell(row, kProcessRecordColumn);
}

void ProcessRuleEditor::OnCreated(ProcessEditorView& view) {
  m_view = &view;
  if (m_opening.mode != kModify) return;
  m_view->SetField(ProcessField::进程窗口标题, m_opened.title);
  m_view->SetField(ProcessField::进程窗口名称, m_opened.processName);
  m_view->SetField(ProcessField::进程规则文本, m_opened.ruleText);
  m_view->SetField(ProcessField::进程窗口路径, m_opened.path);
}

void ProcessRuleEditor::OnIconPress() {
  m_capturing = true;
  m_view->BeginCapture();
}

void ProcessRuleEditor::OnIconRelease() {
  if (!m_capturing) return;
  m_capturing = false;
  m_view->EndCapture();
}

void ProcessRuleEditor::OnTick() {
  if (m_capturing) ProcessCaptureTick();
}

// The window directly under the cursor, no ancestor walk; empty results stay empty. The
// path query dispatches messages, so a release or a nested tick may run inside it: this
// tick keeps its own values and finishes writing them in order.
void ProcessRuleEditor::ProcessCaptureTick() {
  const AppPorts& ports = m_app.Ports();
  m_view->SetField(ProcessField::进程窗口句柄, std::to_string(WindowUnderCursor(ports.pointer, ports.windowLookup)));
  const WindowHandle window = WindowHandleFromText(m_view->Field(ProcessField::进程窗口句柄));
  m_view->SetField(ProcessField::进程窗口标题, ports.pointer.WindowText(window));
  const std::string path = GetWindowImagePath(ports.processes, ports.eventLoop, window);
  m_view->SetField(ProcessField::进程窗口路径, path);
  m_view->SetField(ProcessField::进程窗口名称, GetTopWindowProcessName(ports.windowInspection, ports.processes, window));
  m_view->SetExecutableIcon(ports.icons.FileIconPicture(path));
}

ProcessRule ProcessRuleEditor::FieldsAsRule() const {
  return {m_view->Field(ProcessField::进程窗口标题), m_view->Field(ProcessField::进程窗口名称),
          m_view->Field(ProcessField::进程规则文本), m_view->Field(ProcessField::进程窗口路径)};
}

void ProcessRuleEditor::OnClosing() {
  if (m_capturing) {  // closed mid-drag: polling stops with the editor
    m_capturing = false;
    m_view->EndCapture();
  }
  if (!m_opening.keepMainHidden) m_app.Ports().view.SetVisible(true);
  if (m_opening.mode == kAdd) SaveNewProcessRule();
  else SaveChangedProcessRule();
}

void ProcessRuleEditor::SaveNewProcessRule() {
  const AppPorts& ports = m_app.Ports();
  if (m_view->Field(ProcessField::进程窗口名称).empty() || m_view->Field(ProcessField::进程规则文本).empty()) return;
  if (m_view->Field(ProcessField::进程窗口标题).empty()) m_view->SetField(ProcessField::进程窗口标题, "未知标题");
  if (m_view->Field(ProcessField::进程窗口路径).empty()) m_view->SetField(ProcessField::进程窗口路径, "未知路径");
  if (!ports.dialogs.Ask("已获取到进程数据，是否添加并监控此程序的残留进程？")) return;
  if (m_app.Model().数据库连接1.ExecuteStatement(AddProcessRuleStatement(FieldsAsRule()))) {
    m_app.LoadProcessRules();
  } else {
    ports.dialogs.Beep();
    ports.dialogs.ShowMessage("添加数据失败");
  }
}

void ProcessRuleEditor::SaveChangedProcessRule() {
  const AppPorts& ports = m_app.Ports();
  const ProcessRule rule = FieldsAsRule();
  if (rule.processName.empty() || rule.ruleText.empty()) return;
  if (rule.title == m_opened.title && rule.processName == m_opened.processName && rule.path == m_opened.path &&
      rule.ruleText == m_opened.ruleText)
    return;
  if (!ports.dialogs.Ask("进程数据已被改动，是否修改并保存？")) return;
  if (m_app.Model().数据库连接1.ExecuteStatement(ChangeProcessRuleStatement(rule, m_record))) {
    m_app.LoadProcessRules();
  } else {
    ports.dialogs.Beep();
    ports.dialogs.ShowMessage("修改数据失败");
  }
}

void OpenProcessRuleEditor(App& app, const std::string& mode) { RunEditor(app, {mode, false}); }

void AddProcessRuleFromTray(App& app) { RunEditor(app, {kAdd, !app.Ports().view.IsVisible()}); }

}  // namespace vantrel
