#include "popup/popup_rule_editor.h"

#include <utility>

#include "app/app.h"
#include "app/rule_files.h"
#include "app/settings.h"
#include "app/statement_failure.h"
#include "platform/process_queries.h"
#include "popup/popup_monitor.h"
#include "popup/window_picker.h"
#include "storage/rule_lists.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

constexpr const char* kTopAncestorMode = "祖句柄";
constexpr const char* kUnderMouseMode = "鼠标捕获";
constexpr const char* kClose = "关闭";
constexpr const char* kHide = "隐藏";
constexpr const char* kUntested = "未测试";

}  // namespace

PopupRuleEditor::PopupRuleEditor(App& app, EditorOpening opening) : m_app(app), m_opening(std::move(opening)) {
  if (m_opening.mode != "修改") return;
  const TableModel& list = m_app.Model().弹窗拦截列表;
  const std::size_t row = static_cast<std::size_t>(list.Selection());  // -1 reads as empty cells
  m_loaded = {list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3), list.Cell(row, 4), list.Cell(row, 6)};
  m_record = list.Cell(row, kPopupRecordColumn);
}

void PopupRuleEditor::OnCreated(PopupEditorView& view) {
  m_view = &view;
  if (m_unsaved) m_carried = std::exchange(m_unsaved, std::nullopt);  // run again after a failed save
  m_view->SetField(PopupField::测试结果, kUntested);
  m_view->SetField(PopupField::捕获方式, kTopAncestorMode);
  SetAction(kClose);
  m_view->ShowPicture(PopupPicture::鼠标捕获图片, true);
  m_view->ShowPicture(PopupPicture::祖句柄图片, false);
  LoadRuleIntoEditor();
  if (m_carried) ShowCarriedRule();
}

void PopupRuleEditor::ShowCarriedRule() {
  m_view->SetField(PopupField::弹窗窗口标题, m_carried->title);
  m_view->SetField(PopupField::弹窗窗口类名, m_carried->className);
  m_view->SetField(PopupField::弹窗窗口大小, m_carried->sizeText);
  m_view->SetField(PopupField::弹窗窗口路径, m_carried->sourcePath);
  SetAction(m_carried->action.c_str());
}

void PopupRuleEditor::LoadRuleIntoEditor() {
  if (m_opening.mode != "修改") return;
  m_view->SetField(PopupField::弹窗窗口标题, m_loaded.title);
  m_view->SetField(PopupField::弹窗窗口类名, m_loaded.className);
  m_view->SetField(PopupField::弹窗窗口大小, m_loaded.sizeText);
  m_view->SetField(PopupField::弹窗窗口路径, m_loaded.sourcePath);
  // An empty action cell means close to the monitor, and shows as such: the rule stays
  // savable once a capture has filled the other fields.
  SetAction(m_loaded.action.empty() ? kClose : m_loaded.action.c_str());
}

void PopupRuleEditor::OnIconPress(bool left) {
  if (!left) {
    m_app.Ports().dialogs.ShowMessage(kCaptureIconHelp);
    return;
  }
  m_view->SetField(PopupField::测试结果, kUntested);
  m_capturing = true;
  m_view->BeginCapture();
}

void PopupRuleEditor::OnIconRelease() {
  if (!m_capturing) return;
  m_capturing = false;
  m_view->EndCapture();
}

void PopupRuleEditor::OnTick() {
  if (m_capturing) PollCapturedWindow();
}

void PopupRuleEditor::PollCapturedWindow() {
  const AppPorts& ports = m_app.Ports();
  WindowHandle window = WindowUnderCursor(ports.pointer, ports.windowLookup);
  if (m_view->Field(PopupField::捕获方式) == kTopAncestorMode) window = TopAncestor(ports.pointer, window);
  m_view->SetField(PopupField::弹窗窗口句柄, std::to_string(window));
  const std::string title = ports.pointer.WindowText(window);
  m_view->SetField(PopupField::弹窗窗口类名, window == 0 ? "" : ports.pointer.LongClassName(window));
  const std::string path = GetWindowImagePath(ports.processes, ports.eventLoop, window);
  // The icon follows the path as read, before a missing one becomes a blank.
  m_view->SetExecutableIcon(RuleFileIcon(ports, path));
  m_view->SetField(PopupField::弹窗窗口标题, title.empty() ? "未知窗口" : title);
  m_view->SetField(PopupField::弹窗窗口路径, path.empty() ? " " : path);
  m_view->SetField(PopupField::弹窗窗口大小, WindowSizeText(ports.windowLookup.Rect(window).value_or(WindowRect{})));
}

const char* PictureHelp(PopupPicture picture) {
  switch (picture) {
    case PopupPicture::鼠标捕获图片: return "修改捕获句柄的方式，当前方式：取当前捕获到的窗口的祖句柄";
    case PopupPicture::祖句柄图片: return "修改捕获句柄的方式，当前方式：取当前捕获到的窗口句柄";
    case PopupPicture::隐藏窗口_图片: return "拦截方式：你可以选择 关闭 或 隐藏 窗口，当前方式：关闭窗口 ";
    case PopupPicture::关闭窗口_图片: break;
  }
  return "拦截方式：你可以选择 关闭 或 隐藏 窗口，当前方式：隐藏窗口 ";
}

void PopupRuleEditor::OnPicturePress(PopupPicture picture, bool left) {
  if (!left) {
    m_app.Ports().dialogs.ShowMessage(PictureHelp(picture));
    return;
  }
  switch (picture) {
    case PopupPicture::鼠标捕获图片: SetCaptureMode(kUnderMouseMode); return;
    case PopupPicture::祖句柄图片: SetCaptureMode(kTopAncestorMode); return;
    case PopupPicture::隐藏窗口_图片: SetAction(kHide); return;
    case PopupPicture::关闭窗口_图片: SetAction(kClose); return;
  }
}

void PopupRuleEditor::SetCaptureMode(const char* mode) {
  m_view->SetField(PopupField::捕获方式, mode);
  const bool ancestor = std::string(mode) == kTopAncestorMode;
  m_view->ShowPicture(PopupPicture::鼠标捕获图片, ancestor);
  m_view->ShowPicture(PopupPicture::祖句柄图片, !ancestor);
}

void PopupRuleEditor::SetAction(const char* action) {
  m_view->SetField(PopupField::关闭隐藏, action);
  const bool close = std::string(action) != kHide;
  m_view->ShowPicture(PopupPicture::隐藏窗口_图片, close);
  m_view->ShowPicture(PopupPicture::关闭窗口_图片, !close);
}

void PopupRuleEditor::OnSizeButtonPress(bool left) {
  if (left) m_view->SetField(PopupField::弹窗窗口大小, "0 x 0");
  else m_app.Ports().dialogs.ShowMessage(kSizeButtonHelp);
}

void PopupRuleEditor::OnTestPress(bool left) {
  if (left) TestInterception();
  else m_app.Ports().dialogs.ShowMessage(kTestButtonHelp);
}

// The waits dispatch messages, so the handle is read again after each of them.
void PopupRuleEditor::TestInterception() {
  const AppPorts& ports = m_app.Ports();
  auto handle = [this] { return WindowHandleFromText(m_view->Field(PopupField::弹窗窗口句柄)); };
  m_view->SetField(PopupField::测试结果, "");
  if (m_view->Field(PopupField::弹窗窗口句柄).empty()) {
    m_view->SetField(PopupField::弹窗窗口路径, "请先获取广告窗口信息，再进行拦截测试");
    return;
  }
  if (m_view->Field(PopupField::关闭隐藏) == kHide) {
    ports.windowActions.HideAsync(handle());
    m_view->SetField(PopupField::测试结果, "隐藏中");
    ports.eventLoop.WaitDispatching(1000);
    m_view->SetField(PopupField::测试结果, ports.windowLookup.IsVisible(handle()) ? "隐藏失败" : "隐藏成功");
    return;
  }
  ports.windowActions.PostClose(handle());
  m_view->SetField(PopupField::测试结果, "拦截中");
  ports.eventLoop.WaitDispatching(1000);
  if (!ports.windowLookup.Exists(handle())) {
    m_view->SetField(PopupField::测试结果, "拦截成功");
  } else if (IsOn(m_app.Model().settings.强制关闭)) {
    m_view->SetField(PopupField::测试结果, "强制关闭");
    ports.windowActions.ForceClose(handle());
    ports.eventLoop.WaitDispatching(1000);
    m_view->SetField(PopupField::测试结果, ports.windowLookup.Exists(handle()) ? "拦截失败" : "拦截成功");
  } else {
    m_view->SetField(PopupField::测试结果, "拦截失败");
  }
}

PopupRule PopupRuleEditor::FieldsAsRule() const {
  return {m_view->Field(PopupField::弹窗窗口标题), m_view->Field(PopupField::弹窗窗口类名),
          m_view->Field(PopupField::弹窗窗口大小), m_view->Field(PopupField::关闭隐藏),
          m_view->Field(PopupField::弹窗窗口路径)};
}

void PopupRuleEditor::OnClosing() {
  if (m_capturing) {  // closed mid-drag: polling stops with the editor
    m_capturing = false;
    m_view->EndCapture();
  }
  if (!m_opening.keepMainHidden) m_app.Ports().view.SetVisible(true);
  const PopupRule rule = FieldsAsRule();
  if (rule.title.empty() || rule.className.empty() || rule.sizeText.empty() || rule.action.empty()) return;
  if (m_opening.mode == "添加") SaveNew();
  else SaveChanged();
}

void PopupRuleEditor::SaveNew() {
  const AppPorts& ports = m_app.Ports();
  if (!ports.dialogs.Ask("已获取到广告窗口数据，是否添加并拦截此广告？")) return;
  if (m_app.Model().数据库连接1.ExecuteStatement(AddPopupRuleStatement(FieldsAsRule()))) {
    m_app.LoadPopupRules();
  } else {
    ReportFailedStatement(m_app, "添加数据失败");
    m_unsaved = FieldsAsRule();
  }
}

void PopupRuleEditor::SaveChanged() {
  const AppPorts& ports = m_app.Ports();
  const PopupRule rule = FieldsAsRule();
  if (rule.title == m_loaded.title && rule.className == m_loaded.className && rule.sizeText == m_loaded.sizeText &&
      rule.sourcePath == m_loaded.sourcePath && rule.action == m_loaded.action)
    return;
  if (!ports.dialogs.Ask("弹窗广告数据已被改动，是否修改并保存？")) return;
  if (m_app.Model().数据库连接1.ExecuteStatement(ChangePopupRuleStatement(rule, m_record))) {
    m_app.LoadPopupRules();
  } else {
    ReportFailedStatement(m_app, "修改数据失败");
    m_unsaved = rule;
  }
}

}  // namespace vantrel
