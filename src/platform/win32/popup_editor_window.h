#pragma once
// The pop-up rule editor window: the rule-editor window with the pop-up editor's table of
// controls; its events go to the editor's logic.
#include <windows.h>

#include <array>

#include "platform/editor_windows.h"
#include "platform/win32/rule_editor_window.h"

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

class PopupEditorWindow final : public RuleEditorWindow, public PopupEditorView {
 public:
  PopupEditorWindow(HWND owner, const PopupEditorTexts& texts, PopupEditorEvents& events);

  void SetField(PopupField field, const std::string& text) override;
  std::string Field(PopupField field) const override;
  void ShowPicture(PopupPicture picture, bool visible) override;
  void SetExecutableIcon(const std::vector<std::uint8_t>& picture) override;
  void BeginCapture() override;
  void EndCapture() override;
  void SetMatchChoice(PopupMatchChoice choice) override;
  void SetSourceOnly(bool on) override;
  void SetSizeOnly(bool on) override;
  void SetTitleEditable(bool editable) override;
  void ShowMatchCount(const std::string& text, const std::string& tip) override;

 private:
  void OnCreated() override;
  PictureBox::Events PictureEvents(int picture) override;
  void OnTick() override;
  void OnClosing() override;
  void CreateOwnControls() override;
  void PlaceOwnControls() override;
  void OnControlCommand(int id, int code) override;
  void OnOwnTimer(UINT_PTR id) override;

  PopupEditorEvents& m_events;
  HWND m_matchChoice = nullptr;
  HWND m_sourceOnly = nullptr;
  HWND m_sizeOnly = nullptr;
  HWND m_matchCount = nullptr;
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
