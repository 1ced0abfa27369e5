#pragma once
// The process rule editor window: the rule-editor window with five edit boxes the user may
// type into, the icon of the captured executable and the capture icon; its events go to
// the editor's logic.
#include <windows.h>

#include "platform/editor_windows.h"
#include "platform/win32/popup_editor_window.h"
#include "platform/win32/rule_editor_window.h"

namespace vantrel::win32 {

class ProcessEditorWindow final : public RuleEditorWindow, public ProcessEditorView {
 public:
  ProcessEditorWindow(HWND owner, const ProcessEditorTexts& texts, ProcessEditorEvents& events);

  void SetField(ProcessField field, const std::string& text) override;
  std::string Field(ProcessField field) const override;
  void SetExecutableIcon(const std::vector<std::uint8_t>& picture) override;
  void BeginCapture() override;
  void EndCapture() override;

 private:
  void OnCreated() override;
  PictureBox::Events PictureEvents(int picture) override;
  void OnTick() override;
  void OnClosing() override;

  ProcessEditorEvents& m_events;
};

}  // namespace vantrel::win32
