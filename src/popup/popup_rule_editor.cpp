#include "popup/popup_rule_editor.h"

#include <utility>

#include "common/common_texts.h"
#include "common/rule_files.h"
#include "common/statement_failure.h"
#include "common/window_picker.h"
#include "platform/process_queries.h"
#include "popup/popup_match.h"
#include "storage/rule_values.h"

namespace vantrel {

using text::kTopAncestorMode;
using text::kUnderMouseMode;
using text::kUntested;
PopupRuleEditor::PopupRuleEditor(PopupEditorPorts ports, PopupEditorShared shared, const PopupRule* opened,
                                 EditorOpening opening)
    : m_ports(ports), m_shared(shared), m_opening(opening) {
  if (m_opening.mode == EditorMode::kModify && opened != nullptr) m_loaded = *opened;
}

void PopupRuleEditor::OnCreated(PopupEditorView& view) {
  m_view = &view;
  if (m_unsaved) m_carried = std::exchange(m_unsaved, std::nullopt);  // run again after a failed save
  m_view->SetField(PopupField::测试结果, kUntested);
  m_view->SetField(PopupField::捕获方式, kTopAncestorMode);
  SetAction(PopupAction::kClose);
  m_view->ShowPicture(PopupPicture::鼠标捕获图片, true);
  m_view->ShowPicture(PopupPicture::祖句柄图片, false);
  LoadRuleIntoEditor();
  if (m_carried) ShowCarriedRule();
}

void PopupRuleEditor::ShowRule(const PopupRule& rule) {
  const PopupValues values = ValuesOf(rule);
  m_view->SetField(PopupField::弹窗窗口标题, values[0]);
  m_view->SetField(PopupField::弹窗窗口类名, values[1]);
  m_view->SetField(PopupField::弹窗窗口大小, values[2]);
  m_view->SetField(PopupField::弹窗窗口路径, values[4]);
  // An action stored as anything but hide (an empty one included) closes, and shows as
  // such: the rule stays savable once a capture has filled the other fields.
  SetAction(rule.action);
}

void PopupRuleEditor::ShowCarriedRule() { ShowRule(*m_carried); }

void PopupRuleEditor::LoadRuleIntoEditor() {
  if (m_opening.mode == EditorMode::kModify && m_loaded) ShowRule(*m_loaded);
}

void PopupRuleEditor::OnIconPress(bool left) {
  if (!left) {
    m_ports.dialogs.ShowMessage(kCaptureIconHelp);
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
  const PopupEditorPorts& ports = m_ports;
  WindowHandle window = WindowUnderCursor(ports.pointer, ports.windowLookup);
  if (m_view->Field(PopupField::捕获方式) == kTopAncestorMode) window = TopAncestor(ports.pointer, window);
  m_view->SetField(PopupField::弹窗窗口句柄, std::to_string(window));
  const std::string title = ports.pointer.WindowText(window);
  m_view->SetField(PopupField::弹窗窗口类名, window == 0 ? "" : ports.pointer.LongClassName(window));
  const std::string path = GetWindowImagePath(ports.processes, ports.eventLoop, window);
  // The icon follows the path as read, before a missing one becomes a blank.
  m_view->SetExecutableIcon(RuleFileIcon(ports.files, ports.icons, path));
  m_view->SetField(PopupField::弹窗窗口标题, title.empty() ? text::kUnknownTitle : title);
  m_view->SetField(PopupField::弹窗窗口路径, path.empty() ? text::kNoSourcePath : path);
  m_view->SetField(PopupField::弹窗窗口大小, SizeText(SizeOf(ports.windowLookup.Rect(window).value_or(WindowRect{}))));
}

const char* PictureHelp(PopupPicture picture) {
  switch (picture) {
    case PopupPicture::鼠标捕获图片: return text::kHelpPointedWindowMode;
    case PopupPicture::祖句柄图片: return text::kHelpTopAncestorMode;
    case PopupPicture::隐藏窗口_图片: return text::kHelpCloseAction;
    case PopupPicture::关闭窗口_图片: break;
  }
  return text::kHelpHideAction;
}

void PopupRuleEditor::OnPicturePress(PopupPicture picture, bool left) {
  if (!left) {
    m_ports.dialogs.ShowMessage(PictureHelp(picture));
    return;
  }
  switch (picture) {
    case PopupPicture::鼠标捕获图片: SetCaptureMode(kUnderMouseMode); return;
    case PopupPicture::祖句柄图片: SetCaptureMode(kTopAncestorMode); return;
    case PopupPicture::隐藏窗口_图片: SetAction(PopupAction::kHide); return;
    case PopupPicture::关闭窗口_图片: SetAction(PopupAction::kClose); return;
  }
}

void PopupRuleEditor::SetCaptureMode(const char* mode) {
  m_view->SetField(PopupField::捕获方式, mode);
  const bool ancestor = std::string(mode) == kTopAncestorMode;
  m_view->ShowPicture(PopupPicture::鼠标捕获图片, ancestor);
  m_view->ShowPicture(PopupPicture::祖句柄图片, !ancestor);
}

void PopupRuleEditor::SetAction(PopupAction action) {
  m_view->SetField(PopupField::关闭隐藏, ActionText(action));
  const bool close = action != PopupAction::kHide;
  m_view->ShowPicture(PopupPicture::隐藏窗口_图片, close);
  m_view->ShowPicture(PopupPicture::关闭窗口_图片, !close);
}

void PopupRuleEditor::OnSizeButtonPress(bool left) {
  if (left) m_view->SetField(PopupField::弹窗窗口大小, text::kAnySize);
  else m_ports.dialogs.ShowMessage(kSizeButtonHelp);
}

void PopupRuleEditor::OnTestPress(bool left) {
  if (left) TestInterception();
  else m_ports.dialogs.ShowMessage(kTestButtonHelp);
}

// The waits dispatch messages, so the handle is read again after each of them.
void PopupRuleEditor::TestInterception() {
  const PopupEditorPorts& ports = m_ports;
  auto handle = [this] { return WindowHandleFromText(m_view->Field(PopupField::弹窗窗口句柄)); };
  m_view->SetField(PopupField::测试结果, "");
  if (m_view->Field(PopupField::弹窗窗口句柄).empty()) {
    m_view->SetField(PopupField::弹窗窗口路径, text::kCaptureFirst);
    return;
  }
  if (ports.guard.IsProtected(handle(), ports.pointer.LongClassName(handle()))) {
    m_view->SetField(PopupField::测试结果, text::kTestProtected);
    return;
  }
  if (m_view->Field(PopupField::关闭隐藏) == text::kActionHide) {
    ports.windowActions.HideAsync(handle());
    m_view->SetField(PopupField::测试结果, text::kTestHiding);
    ports.eventLoop.WaitDispatching(1000);
    m_view->SetField(PopupField::测试结果, ports.windowLookup.IsVisible(handle()) ? text::kTestHideFailed : text::kTestHidden);
    return;
  }
  ports.windowActions.PostClose(handle());
  ports.windowActions.Ping(handle());  // answered within the second unless the program hangs
  m_view->SetField(PopupField::测试结果, text::kTestClosing);
  ports.eventLoop.WaitDispatching(1000);
  if (!ports.windowLookup.Exists(handle())) {
    m_view->SetField(PopupField::测试结果, text::kTestClosed);
  } else if (!m_shared.forceCloseOn) {
    m_view->SetField(PopupField::测试结果, text::kTestCloseFailed);
  } else if (!ports.windowActions.Answered(handle()) || !ports.windowActions.ForceClose(handle())) {
    // Forcing waits on the window's thread: a hung program would hang the editor with it.
    m_view->SetField(PopupField::测试结果, text::kTestNotAnswering);
  } else {
    m_view->SetField(PopupField::测试结果, text::kTestForcing);
    ports.eventLoop.WaitDispatching(1000);
    m_view->SetField(PopupField::测试结果, ports.windowLookup.Exists(handle()) ? text::kTestCloseFailed : text::kTestClosed);
  }
}

// The fields read as the table's values are read: the same rule whichever way it came in.
PopupRule PopupRuleEditor::FieldsAsRule() const {
  return PopupRuleFromValues({m_view->Field(PopupField::弹窗窗口标题), m_view->Field(PopupField::弹窗窗口类名),
                              m_view->Field(PopupField::弹窗窗口大小), m_view->Field(PopupField::关闭隐藏),
                              m_view->Field(PopupField::弹窗窗口路径)},
                             m_loaded ? m_loaded->record : 0);
}

void PopupRuleEditor::OnClosing() {
  if (m_capturing) {  // closed mid-drag: polling stops with the editor
    m_capturing = false;
    m_view->EndCapture();
  }
  if (!m_opening.keepMainHidden) m_ports.view.SetVisible(true);
  // A capture fills every field; until then there is nothing to store.
  for (PopupField field : {PopupField::弹窗窗口标题, PopupField::弹窗窗口类名, PopupField::弹窗窗口大小, PopupField::关闭隐藏})
    if (m_view->Field(field).empty()) return;
  if (m_opening.mode == EditorMode::kAdd) SaveNew();
  else SaveChanged();
}

void PopupRuleEditor::SaveNew() {
  if (!m_ports.dialogs.Ask(text::kAskAddPopupRule)) return;
  if (m_shared.store.Add(FieldsAsRule())) {
    m_shared.lists.LoadPopupRules();
  } else {
    ReportFailedStatement(m_ports.dialogs, m_shared.store.Database(), text::kAddRuleFailed);
    m_unsaved = FieldsAsRule();
  }
}

void PopupRuleEditor::SaveChanged() {
  const PopupRule rule = FieldsAsRule();
  if (m_loaded && rule.SameRule(*m_loaded)) return;
  if (!m_ports.dialogs.Ask(text::kAskChangePopupRule)) return;
  if (m_shared.store.Change(rule)) {
    m_shared.lists.LoadPopupRules();
  } else {
    ReportFailedStatement(m_ports.dialogs, m_shared.store.Database(), text::kChangeRuleFailed);
    m_unsaved = rule;
  }
}

}  // namespace vantrel
