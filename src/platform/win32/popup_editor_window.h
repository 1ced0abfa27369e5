#pragma once
// The pop-up rule editor window: its controls, laid out at the monitor's DPI, shown
// modally with the main window disabled; its events go to the editor's logic.
#include <windows.h>

#include <array>
#include <map>

#include "platform/editor_windows.h"
#include "platform/win32/modal_window.h"
#include "platform/win32/picture_box.h"
#include "platform/win32/tooltips.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

// The editors' texts that their logic shows too (a right press shows an icon's help as a
// message): the program's wiring hands them in from the logic's texts.
struct PopupEditorTexts {
  const char* caption;
  const char* hint;  // the status bar
  const char* captureIconHelp;
  const char* sizeButtonHelp;
  const char* testButtonHelp;
  std::array<const char*, 4> pictureHelp;  // in PopupPicture order
};

struct ProcessEditorTexts {
  const char* caption;
  const char* captureIconHelp;
  const char* ruleTextPattern;  // shown in the empty rule-text box
};

class PopupEditorWindow final : public ModalWindow, public PopupEditorView {
 public:
  PopupEditorWindow(HWND owner, const PopupEditorTexts& texts, PopupEditorEvents& events)
      : ModalWindow(owner), m_texts(texts), m_events(events) {}

  // Creates the window and runs its modal loop until it has been destroyed.
  void RunModal();

  void SetField(PopupField field, const std::string& text) override;
  std::string Field(PopupField field) const override;
  void ShowPicture(PopupPicture picture, bool visible) override;
  void SetExecutableIcon(const std::vector<std::uint8_t>& picture) override;
  void BeginCapture() override;
  void EndCapture() override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ApplyLayout() override;
  void CreateControls();
  HWND FieldHandle(PopupField field) const { return m_fields[static_cast<int>(field)]; }
  PictureBox& PictureOf(PopupPicture picture) { return m_switches[static_cast<int>(picture)]; }

  const PopupEditorTexts& m_texts;
  PopupEditorEvents& m_events;
  HWND m_statusBar = nullptr;
  UniqueBrush m_white;
  UniqueCursor m_captureCursor;
  std::array<HWND, 8> m_fields{};
  std::vector<HWND> m_labels;
  std::array<PictureBox, 4> m_switches;
  PictureBox m_executableIcon, m_sizeButton, m_testButton, m_captureIcon;
  Tooltips m_tooltips;
};

class Win32EditorWindows final : public EditorWindows {
 public:
  Win32EditorWindows(PopupEditorTexts popupTexts, ProcessEditorTexts processTexts)
      : m_popupTexts(popupTexts), m_processTexts(processTexts) {}
  void SetOwner(HWND owner) { m_owner = owner; }
  void RunPopupEditor(PopupEditorEvents& events) override;
  void RunProcessEditor(ProcessEditorEvents& events) override;  // process_editor_window.cpp

 private:
  HWND m_owner = nullptr;
  PopupEditorTexts m_popupTexts;
  ProcessEditorTexts m_processTexts;
};

}  // namespace vantrel::win32
