#pragma once
// The process rule editor window: five edit boxes the user may type into, the icon of the
// captured executable and the capture icon, laid out at the monitor's DPI and shown
// modally with the main window disabled; its events go to the editor's logic.
#include <windows.h>

#include <array>
#include <vector>

#include "platform/editor_windows.h"
#include "platform/win32/modal_window.h"
#include "platform/win32/picture_box.h"
#include "platform/win32/popup_editor_window.h"
#include "platform/win32/tooltips.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

class ProcessEditorWindow final : public ModalWindow, public ProcessEditorView {
 public:
  ProcessEditorWindow(HWND owner, const ProcessEditorTexts& texts, ProcessEditorEvents& events)
      : ModalWindow(owner), m_texts(texts), m_events(events) {}

  // Creates the window and runs its modal loop until it has been destroyed.
  void RunModal();

  void SetField(ProcessField field, const std::string& text) override;
  std::string Field(ProcessField field) const override;
  void SetExecutableIcon(const std::vector<std::uint8_t>& picture) override;
  void BeginCapture() override;
  void EndCapture() override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ApplyLayout() override;
  void CreateControls();
  HWND FieldHandle(ProcessField field) const { return m_fields[static_cast<int>(field)]; }

  const ProcessEditorTexts& m_texts;
  ProcessEditorEvents& m_events;
  UniqueCursor m_captureCursor;
  std::array<HWND, 5> m_fields{};
  std::vector<HWND> m_labels;
  PictureBox m_executableIcon;  // 残留进程图标
  PictureBox m_captureIcon;     // 进程图标
  Tooltips m_tooltips;
};

}  // namespace vantrel::win32
