#pragma once
// The window both rule editors are: labels, fields and picture boxes built from a table,
// laid out at the monitor's DPI, an optional status bar, tooltips, and the drag capture
// on one of its pictures. Each editor only names its controls and routes their events.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/win32/modal_window.h"
#include "platform/win32/picture_box.h"
#include "platform/win32/tooltips.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

struct EditorLabel {
  Rect place;
  const char* text;
};

enum class FieldStyle {
  Typed,            // an edit box the user may type into
  ReadOnly,         // filled by a capture, a switch or the test, never by typing
  ReadOnlyCentred,
  Path,             // a long path keeps its file name in view: the middle gives way to "..."
};

struct EditorField {
  Rect place;
  FieldStyle style;
  bool red = false;  // its text in red
};

struct EditorPicture {
  Rect place;
  int id;
  int icon = 0;        // a resource icon shown from the start; 0 for none
  bool shown = true;   // false: the editor's logic shows it when it applies
  const char* tip = nullptr;
};

// Labels and fields come from the editor's constant tables; the pictures carry the texts
// handed in for their tooltips, so the layout holds its own copy of them.
struct RuleEditorLayout {
  const wchar_t* className;
  Rect window;  // the window's place on the screen
  int fieldIdBase;
  std::span<const EditorLabel> labels;
  std::span<const EditorField> fields;
  std::vector<EditorPicture> pictures;
  int captureIcon;      // the picture dragged to capture a window
  int executableIcon;   // the picture showing the captured executable's icon
  int wholeTextField;   // the field whose tooltip shows its whole text
  Rect statusBar{};     // width 0: no status bar
  int statusBarId = 0;
  const char* statusText = nullptr;
  const char* cueField = nullptr;  // shown in the empty field cueFieldIndex
  int cueFieldIndex = -1;
};

class RuleEditorWindow : public ModalWindow {
 public:
  RuleEditorWindow(HWND owner, RuleEditorLayout layout) : ModalWindow(owner), m_layout(std::move(layout)) {}

  // Creates the window with this caption and runs its modal loop until it has been destroyed.
  void RunModal(const std::string& caption);

 protected:
  // The editor's events, as each editor's logic names them.
  virtual void OnCreated() = 0;
  virtual PictureBox::Events PictureEvents(int picture) = 0;
  virtual void OnTick() = 0;
  virtual void OnClosing() = 0;
  // Controls an editor adds beside its tables: made after them, placed with them at the
  // window's DPI, and told of the user's changes (never of the program's own SetFieldText).
  virtual void CreateOwnControls() {}
  virtual void PlaceOwnControls() {}
  virtual void OnControlCommand(int /*id*/, int /*code*/) {}
  // A timer an editor set itself (any id but 1, the capture's 时钟1).
  virtual void OnOwnTimer(UINT_PTR /*id*/) {}
  // A notification from a control the editor added; true when it was handled, with the
  // window procedure's result.
  virtual bool OnControlNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }

  HWND CreateControl(const wchar_t* className, const std::string& text, DWORD style, int id);
  void Place(HWND control, const Rect& place) const;
  Tooltips& Tips() { return m_tooltips; }
  HWND FieldHandle(int field) const { return m_fields[static_cast<std::size_t>(field)]; }
  void SetFieldReadOnly(int field, bool readOnly);

  void SetFieldText(int field, const std::string& text);
  std::string FieldText(int field) const;
  void ShowPictureBox(int picture, bool visible);
  void ShowExecutableIcon(const std::vector<std::uint8_t>& picture);
  // The capture icon empties and holds the mouse, and the poll timer ticks every 100 ms;
  // stopping restores the icon and stops the timer.
  void StartCapture();
  void StopCapture();

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ApplyLayout() override;
  void CreateControls();
  PictureBox& CaptureIcon() { return *m_pictures[static_cast<std::size_t>(m_layout.captureIcon)]; }

  const RuleEditorLayout m_layout;
  UniqueBrush m_white;
  UniqueCursor m_captureCursor;
  std::vector<HWND> m_labels;
  std::vector<HWND> m_fields;
  std::vector<std::unique_ptr<PictureBox>> m_pictures;
  HWND m_statusBar = nullptr;
  Tooltips m_tooltips;
  bool m_settingText = false;  // a field's text set by the program: no change event
};

}  // namespace vantrel::win32
