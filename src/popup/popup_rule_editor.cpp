#include "popup/popup_rule_editor.h"

#include <utility>

#include "common/common_texts.h"
#include "common/rule_files.h"
#include "common/statement_failure.h"
#include "common/window_picker.h"
#include "platform/process_queries.h"
#include "popup/match_preview.h"
#include "popup/popup_match.h"
#include "storage/rule_values.h"

namespace vantrel {

using text::kTopAncestorMode;
using text::kUnderMouseMode;
using text::kUntested;

PopupRuleEditor::PopupRuleEditor(PopupEditorPorts ports, PopupEditorShared shared, const PopupRule* opened,
                                 EditorOpening opening)
    : m_ports(ports),
      m_shared(shared),
      m_session({.dialogs = ports.dialogs, .view = ports.view}, opening, SaveOutcomes(ports, shared)) {
  if (m_session.Modifying() && opened != nullptr) m_loaded = *opened;
}

void PopupRuleEditor::OnCreated(PopupEditorView& view) {
  m_view = &view;
  m_view->SetField(PopupField::测试结果, kUntested);
  m_view->SetField(PopupField::捕获方式, kTopAncestorMode);
  SetAction(PopupAction::kClose);
  SetMatch(MatchKind::kExact);
  m_view->SetSourceOnly(false);
  m_sizeOnly = true;
  m_view->SetSizeOnly(true);
  m_view->ShowPicture(PopupPicture::鼠标捕获图片, true);
  m_view->ShowPicture(PopupPicture::祖句柄图片, false);
  LoadRuleIntoEditor();
  // Run again after a failed save: the values it kept.
  if (const std::optional<PopupRule> carried = m_session.Begin(view)) ShowRule(*carried);
}

// An action stored as anything but hide (an empty one included) closes, and shows as
// such: the rule stays savable once a capture has filled the other fields.
void PopupRuleEditor::ShowRule(const PopupRule& rule) {
  const PopupValues values = ValuesOf(rule);
  m_view->SetField(PopupField::弹窗窗口标题, values[0]);
  m_view->SetField(PopupField::弹窗窗口类名, values[1]);
  m_view->SetField(PopupField::弹窗窗口大小, values[2]);
  // A rule for any size keeps the size last captured, should the box be ticked again.
  m_sizeOnly = !rule.size.Any();
  if (m_sizeOnly) m_size = values[2];
  m_view->SetSizeOnly(m_sizeOnly);
  m_view->SetField(PopupField::弹窗窗口路径, values[4]);
  SetAction(rule.action);
  m_title = values[0];
  SetMatch(rule.match);
  m_sourceOnly = rule.requireSource;
  m_view->SetSourceOnly(m_sourceOnly);
  ShowMatchCount();
}

void PopupRuleEditor::LoadRuleIntoEditor() {
  if (m_session.Modifying() && m_loaded) ShowRule(*m_loaded);
}

void PopupRuleEditor::OnIconPress(bool left) {
  if (!left) {
    m_ports.dialogs.ShowMessage(kCaptureIconHelp);
    return;
  }
  m_view->SetField(PopupField::测试结果, kUntested);
  m_session.StartCapture();
}

void PopupRuleEditor::OnIconRelease() { m_session.StopCapture(); }

void PopupRuleEditor::OnTick() {
  if (m_session.Capturing()) PollCapturedWindow();
}

void PopupRuleEditor::PollCapturedWindow() {
  const PopupEditorPorts& ports = m_ports;
  const std::uint64_t tick = ++m_ticks;
  WindowHandle window = WindowUnderCursor(ports.pointer, ports.windowLookup);
  if (m_view->Field(PopupField::捕获方式) == kTopAncestorMode) window = TopAncestor(ports.pointer, window);
  m_view->SetField(PopupField::弹窗窗口句柄, std::to_string(window));
  const std::string title = ports.pointer.WindowText(window);
  m_view->SetField(PopupField::弹窗窗口类名, window == 0 ? "" : ports.pointer.LongClassName(window));
  const std::string path = GetWindowImagePath(ports.processes, ports.eventLoop, window);
  // The path query dispatches messages: a tick that ran inside it read the pointer later
  // and wrote every field, so this older one stops rather than mix its values in.
  if (tick != m_ticks) return;
  // The icon follows the path as read, before a missing one becomes a blank.
  m_view->SetExecutableIcon(RuleFileIcon(ports.files, ports.icons, path));
  m_title = title.empty() ? text::kUnknownTitle : title;
  m_view->SetField(PopupField::弹窗窗口标题, m_title);
  m_view->SetField(PopupField::弹窗窗口路径, path.empty() ? text::kNoSourcePath : path);
  m_size = SizeText(SizeOf(ports.windowLookup.Rect(window).value_or(WindowRect{})));
  m_view->SetField(PopupField::弹窗窗口大小, m_sizeOnly ? m_size : text::kAnySize);
  ShowMatchCount();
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
  if (!left) {
    m_ports.dialogs.ShowMessage(kSizeButtonHelp);
    return;
  }
  SetSizeOnly(false);
}

// The field shows the size the rule will hold. Before a capture the box only says what the
// capture will do; a rule opened for any size has no size to tick back to until a capture.
void PopupRuleEditor::SetSizeOnly(bool on) {
  const bool captured = !m_view->Field(PopupField::弹窗窗口大小).empty();
  if (on && captured && m_size.empty()) on = false;
  m_sizeOnly = on;
  m_view->SetSizeOnly(on);
  if (captured) m_view->SetField(PopupField::弹窗窗口大小, on ? m_size : text::kAnySize);
  ShowMatchCount();
}

// A pattern or a program rule is for the windows that differ from the captured one, in
// their size too as a rule: the size box clears with them, and an exact rule ticks it.
void PopupRuleEditor::OnMatchChosen(PopupMatchChoice choice) {
  switch (choice) {
    case PopupMatchChoice::kExact: SetMatch(MatchKind::kExact); break;
    case PopupMatchChoice::kTitlePattern: SetMatch(MatchKind::kTitlePattern); break;
    case PopupMatchChoice::kProgram: SetMatch(MatchKind::kProgram); break;
  }
  SetSizeOnly(choice == PopupMatchChoice::kExact);
}

void PopupRuleEditor::OnSourceOnlyChanged(bool on) {
  m_sourceOnly = on;
  ShowMatchCount();
}

void PopupRuleEditor::OnTitleTyped() {
  if (m_match == MatchKind::kTitlePattern) ShowMatchCount();
}

// Only a pattern is typed: an exact rule keeps the title as captured, and a program rule
// takes any title. Leaving the pattern kind gives the captured title back.
void PopupRuleEditor::SetMatch(MatchKind match) {
  m_match = match;
  const PopupMatchChoice choice = match == MatchKind::kTitlePattern ? PopupMatchChoice::kTitlePattern
                                  : match == MatchKind::kProgram    ? PopupMatchChoice::kProgram
                                                                    : PopupMatchChoice::kExact;
  m_view->SetMatchChoice(choice);
  const bool typed = match == MatchKind::kTitlePattern;
  if (!typed && m_view->Field(PopupField::弹窗窗口标题) != m_title) m_view->SetField(PopupField::弹窗窗口标题, m_title);
  m_view->SetTitleEditable(typed);
}

// Nothing to count until a capture (or the opened rule) has filled the fields.
void PopupRuleEditor::ShowMatchCount() {
  if (m_view->Field(PopupField::弹窗窗口类名).empty() && m_view->Field(PopupField::弹窗窗口标题).empty()) {
    m_view->ShowMatchCount("", "");
    return;
  }
  const MatchPreview preview = PreviewMatches(FieldsAsRule(), m_ports.windowLookup, m_ports.guard);
  std::string tip;
  for (const std::string& program : preview.programs) tip += (tip.empty() ? "" : "\n") + program;
  m_view->ShowMatchCount(text::kMatchCountBefore + std::to_string(preview.windows) + text::kMatchCountAfter, tip);
}

void PopupRuleEditor::OnTestPress(bool left) {
  if (left) TestInterception();
  else m_ports.dialogs.ShowMessage(kTestButtonHelp);
}

// The count follows what the test did to the window at once, not only at the next second.
void PopupRuleEditor::TestInterception() {
  RunTest();
  ShowMatchCount();
}

// The waits dispatch messages, so the handle is read again after each of them.
void PopupRuleEditor::RunTest() {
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
  PopupRule rule = PopupRuleFromValues(
      {m_view->Field(PopupField::弹窗窗口标题), m_view->Field(PopupField::弹窗窗口类名),
       m_view->Field(PopupField::弹窗窗口大小), m_view->Field(PopupField::关闭隐藏), m_view->Field(PopupField::弹窗窗口路径)},
      m_loaded ? m_loaded->record : 0);
  rule.match = m_match;
  rule.requireSource = m_sourceOnly;
  return rule;
}

// A rule that reaches the windows of more than one program is most often too broad (a
// class many programs share): the user sees which before it is stored.
bool PopupRuleEditor::ManyProgramsAccepted(const PopupRule& rule) {
  const MatchPreview preview = PreviewMatches(rule, m_ports.windowLookup, m_ports.guard);
  if (preview.programs.size() < 2) return true;
  std::string question = text::kAskManyPrograms;
  for (const std::string& program : preview.programs) question += "\n" + program;
  return m_ports.dialogs.Ask(question + "\n" + text::kAskManyProgramsEnd);
}

void PopupRuleEditor::Run(EditorWindows& windows) {
  m_session.RunUntilSettled([&] { windows.RunPopupEditor(*this); });
}

void PopupRuleEditor::OnClosing() {
  m_session.Close();
  // A capture fills every field; until then there is nothing to store.
  for (PopupField field : {PopupField::弹窗窗口标题, PopupField::弹窗窗口类名, PopupField::弹窗窗口大小, PopupField::关闭隐藏})
    if (m_view->Field(field).empty()) return;
  const PopupRule rule = FieldsAsRule();
  if (m_session.Modifying()) SaveChanged(rule);
  else SaveNew(rule);
}

// Once stored the list is read again; a failure is told as every failed statement is.
RuleSaveOutcomes PopupRuleEditor::SaveOutcomes(const PopupEditorPorts& ports, const PopupEditorShared& shared) {
  return {[&lists = shared.lists] { lists.LoadPopupRules(); },
          FailedStatementReport(ports.dialogs, shared.store.Database())};
}

// "否" to the question about several programs sends the user back to the editor with the
// capture, where "仅限来源程序" or another kind can narrow the rule; closing it again without
// a change gives the rule up, so there is always a way out.
bool PopupRuleEditor::SentBackToNarrow(const PopupRule& rule) {
  if (m_declined && rule.SameRule(*m_declined)) return true;
  if (ManyProgramsAccepted(rule)) return false;
  m_declined = rule;
  m_session.KeepForNextRun(rule);
  return true;
}

void PopupRuleEditor::SaveNew(const PopupRule& rule) {
  if (SentBackToNarrow(rule)) return;
  m_session.Save(text::kAskAddPopupRule, text::kAddRuleFailed, rule,
                 [this](const PopupRule& added) { return m_shared.store.Add(added); });
}

void PopupRuleEditor::SaveChanged(const PopupRule& rule) {
  if (m_loaded && rule.SameRule(*m_loaded)) return;
  if (SentBackToNarrow(rule)) return;
  m_session.Save(text::kAskChangePopupRule, text::kChangeRuleFailed, rule,
                 [this](const PopupRule& changed) { return m_shared.store.Change(changed); });
}

}  // namespace vantrel
