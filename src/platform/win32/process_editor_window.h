#pragma once
// The process rule editor window: the rule-editor window with five edit boxes the user may
// type into, the icon of the captured executable, the capture icon, and below them the list
// of the captured program's process tree with its "刷新" button; its events go to the
// editor's logic.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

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
  void ShowChildren(const std::vector<ChildRow>& rows) override;

 private:
  void OnCreated() override;
  PictureBox::Events PictureEvents(int picture) override;
  void OnTick() override;
  void OnClosing() override;
  void CreateOwnControls() override;
  void PlaceOwnControls() override;
  void OnControlCommand(int id, int code) override;
  bool OnControlNotify(NMHDR* header, LRESULT& result) override;
  LRESULT DrawChildRow(NMLVCUSTOMDRAW* draw);

  ProcessEditorEvents& m_events;
  HWND m_childrenLabel = nullptr;
  HWND m_children = nullptr;
  HWND m_refresh = nullptr;
  std::vector<ChildRow> m_rows;       // as the list shows them
  bool m_fillingChildren = false;     // the program's own changes: no pick events
  std::wstring m_tip;                 // kept alive while the list shows it
};

}  // namespace vantrel::win32
