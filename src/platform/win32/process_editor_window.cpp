#include "platform/win32/process_editor_window.h"

#include "platform/control_ids.h"
#include "platform/platform_texts.h"
#include "platform/protected_windows.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/resources/resource_ids.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kProcessEditorWindowClass[] = L"VantrelProcessEditor";
static_assert(SameAscii(kProcessEditorWindowClass, kProcessEditorClass), "the class the logic knows as ours");

constexpr EditorLabel kLabels[] = {
    {{40, 40, 65, 20}, text::kWindowHandleLabel}, {{390, 40, 65, 20}, text::kProcessTitleLabel}, {{40, 90, 65, 20}, text::kProcessNameLabel},
    {{392, 90, 63, 20}, text::kProcessPathLabel}, {{40, 140, 65, 20}, text::kRuleTextLabel},
};

// In ProcessField order: 进程窗口句柄, 进程窗口标题, 进程窗口名称, 进程窗口路径, 进程规则文本. Plain
// boxes the user can type into: a capture fills them, the user may correct them.
constexpr EditorField kFields[] = {
    {{105, 38, 221, 24}, FieldStyle::Typed}, {{455, 38, 250, 24}, FieldStyle::Typed},
    {{105, 88, 250, 24}, FieldStyle::Typed}, {{455, 88, 250, 24}, FieldStyle::Typed},
    {{105, 138, 571, 24}, FieldStyle::Typed},
};

enum Picture { kExecutableIcon, kCaptureIcon };  // 残留进程图标, 进程图标

RuleEditorLayout Layout(const ProcessEditorTexts& texts) {
  return {
      .className = kProcessEditorWindowClass,
      .window = {60, 60, 760, 225},
      .fieldIdBase = kIdProcessEditorField,
      .labels = kLabels,
      .fields = kFields,
      .pictures =
          {
              {{325, 38, 30, 24}, kIdProcessEditorExecutableIcon},
              {{675, 138, 30, 24}, kIdProcessEditorCaptureIcon, IDI_CAPTURE, true, texts.captureIconHelp},
          },
      .captureIcon = kCaptureIcon,
      .executableIcon = kExecutableIcon,
      .wholeTextField = static_cast<int>(ProcessField::进程窗口路径),
      // An empty rule-text box shows how a rule is written.
      .cueField = texts.ruleTextPattern,
      .cueFieldIndex = static_cast<int>(ProcessField::进程规则文本),
  };
}

}  // namespace

ProcessEditorWindow::ProcessEditorWindow(HWND owner, const ProcessEditorTexts& texts, ProcessEditorEvents& events)
    : RuleEditorWindow(owner, Layout(texts)), m_events(events) {}

void ProcessEditorWindow::OnCreated() { m_events.OnCreated(*this); }

PictureBox::Events ProcessEditorWindow::PictureEvents(int picture) {
  if (picture != kCaptureIcon) return {};
  return {.onLeftPress = [this] { m_events.OnIconPress(); },
          .onLeftRelease = [this] { m_events.OnIconRelease(); },
          .onRightPress = nullptr};
}

void ProcessEditorWindow::OnTick() { m_events.OnTick(); }

void ProcessEditorWindow::OnClosing() { m_events.OnClosing(); }

void ProcessEditorWindow::SetField(ProcessField field, const std::string& text) {
  SetFieldText(static_cast<int>(field), text);
}

std::string ProcessEditorWindow::Field(ProcessField field) const { return FieldText(static_cast<int>(field)); }

void ProcessEditorWindow::SetExecutableIcon(const std::vector<std::uint8_t>& picture) { ShowExecutableIcon(picture); }

void ProcessEditorWindow::BeginCapture() { StartCapture(); }

void ProcessEditorWindow::EndCapture() { StopCapture(); }

void Win32EditorWindows::RunProcessEditor(ProcessEditorEvents& events) {
  ProcessEditorWindow window(m_owner, m_processTexts, events);
  window.RunModal(m_processTexts.caption);
}

}  // namespace vantrel::win32
