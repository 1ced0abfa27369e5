#include "process/process_rule_editor.h"

#include <utility>

#include "app/app.h"
#include "app/rule_files.h"
#include "app/settings.h"
#include "app/statement_failure.h"
#include "platform/process_queries.h"
#include "process/child_entries.h"
#include "popup/window_picker.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

constexpr const char* kAdd = "添加";
constexpr const char* kModify = "修改";

// Runs the editor until what the user meant to store is stored or given up: a failed save
// or a rule text sent back to be fixed opens the same editor again with the same values,
// mode, record and keep-hidden flag.
void RunEditor(App& app, EditorOpening opening) {
  ProcessRuleEditor editor(app, std::move(opening));
  do {
    app.Ports().view.SetVisible(false);
    app.Ports().editors.RunProcessEditor(editor);
  } while (editor.Unsaved());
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
  if (m_unsaved) m_carried = std::exchange(m_unsaved, std::nullopt);  // run again
  if (!m_carried && m_opening.mode != kModify) return;  // add mode starts empty
  const ProcessRule& shown = m_carried ? *m_carried : m_opened;
  m_view->SetField(ProcessField::进程窗口标题, shown.title);
  m_view->SetField(ProcessField::进程窗口名称, shown.processName);
  m_view->SetField(ProcessField::进程规则文本, shown.ruleText);
  m_view->SetField(ProcessField::进程窗口路径, shown.path);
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
  m_view->SetExecutableIcon(RuleFileIcon(ports, path));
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
  if (!RuleTextAccepted()) return;
  if (!ports.dialogs.Ask("已获取到进程数据，是否添加并监控此程序的残留进程？")) return;
  if (m_app.Model().数据库连接1.ExecuteStatement(AddProcessRuleStatement(FieldsAsRule()))) {
    m_app.LoadProcessRules();
  } else {
    ReportFailedStatement(m_app, "添加数据失败");
    m_unsaved = FieldsAsRule();
  }
}

void ProcessRuleEditor::SaveChangedProcessRule() {
  const AppPorts& ports = m_app.Ports();
  const ProcessRule rule = FieldsAsRule();
  if (rule.processName.empty() || rule.ruleText.empty()) return;
  if (rule.title == m_opened.title && rule.processName == m_opened.processName && rule.path == m_opened.path &&
      rule.ruleText == m_opened.ruleText)
    return;
  if (!RuleTextAccepted()) return;
  if (!ports.dialogs.Ask("进程数据已被改动，是否修改并保存？")) return;
  if (m_app.Model().数据库连接1.ExecuteStatement(ChangeProcessRuleStatement(rule, m_record))) {
    m_app.LoadProcessRules();
  } else {
    ReportFailedStatement(m_app, "修改数据失败");
    m_unsaved = rule;
  }
}

// An entry without a process name ends nothing, and the rule then does nothing for it: the
// user hears which and how a rule text is written, and chooses to fix it or save anyway.
bool ProcessRuleEditor::RuleTextAccepted() {
  const std::vector<std::string> nameless = EntriesWithoutProcess(m_view->Field(ProcessField::进程规则文本));
  if (nameless.empty() || m_app.Ports().dialogs.Ask(NamelessEntriesQuestion(nameless))) return true;
  m_unsaved = FieldsAsRule();
  return false;
}

std::string NamelessEntriesQuestion(const std::vector<std::string>& entries) {
  std::string listed;
  for (const std::string& entry : entries) listed += (listed.empty() ? "“" : "、“") + entry + "”";
  return "规则文本中的 " + listed + " 没有写进程名，这样的条目不会结束任何进程。\n" +
         "规则文本的写法：" + kRuleTextPattern + "（冒号可用“：”或“:”），例如 更新：updater.exe*推送：pushd.exe\n" +
         "是否仍然保存？选“否”返回修改。";
}

void OpenProcessRuleEditor(App& app, const std::string& mode) { RunEditor(app, {mode, false}); }

void AddProcessRuleFromTray(App& app) { RunEditor(app, {kAdd, !app.Ports().view.IsVisible()}); }

}  // namespace vantrel
