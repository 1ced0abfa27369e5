/*
 * The popup rule editor: a RuleEditorWindow given a fixed layout of labels, fields and picture
 * boxes, plus its own match combo box, two check boxes and a match-count label. Presses, choices,
 * clicks and title edits go to PopupEditorEvents, and the events drive the window back through the
 * setters below. RunPopupEditor builds the window on the stack and runs it modally, so it lives
 * only while its loop runs. OnCreated hands the window to the events before the recount timer
 * starts.
 */
#include "platform/win32/popup_editor_window.h"

#include <commctrl.h>

#include "platform/control_ids.h"
#include "platform/platform_texts.h"
#include "platform/protected_windows.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/resources/resource_ids.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kPopupEditorWindowClass[] = L"VantrelPopupEditor";
static_assert(SameAscii(kPopupEditorWindowClass, kPopupEditorClass), "the class the logic knows as ours");

// Each label pairs a rectangle (x, y, width, height) with its text; the left column starts at x 40
// and the right at x 390, each just before its fields at 105 and 455.
constexpr EditorLabel kLabels[] = {
    {{40, 40, 65, 20}, text::kWindowHandleLabel}, {{390, 40, 65, 20}, text::kPopupTitleLabel}, {{40, 90, 65, 20}, text::kPopupClassLabel},
    {{390, 90, 60, 20}, text::kPopupSizeLabel}, {{40, 140, 60, 20}, text::kPopupSourceLabel},
    {{40, 190, 65, 20}, text::kMatchKindLabel},
};

// The row below the captured fields, and the status bar under it.
constexpr Rect kMatchChoicePlace{105, 186, 250, 120};  // the height takes the open list
// This box and the count label share the row of the match combo, at about y 190.
constexpr Rect kSourceOnlyPlace{390, 188, 150, 24};
constexpr Rect kMatchCountPlace{545, 190, 160, 20};
// Beside the size, which needs far less than its field once held: "1920 x 1080".
constexpr Rect kSizeOnlyPlace{531, 88, 85, 24};
// A combo entry's position becomes a PopupMatchChoice by a plain cast, so this order must follow
// that enum's order.
constexpr const char* kMatchChoices[] = {text::kMatchChoiceExact, text::kMatchChoicePattern, text::kMatchChoiceProgram};

// In PopupField order: 弹窗窗口句柄, 弹窗窗口标题, 弹窗窗口类名, 弹窗窗口大小, 弹窗窗口路径, 测试结果,
// 捕获方式, 关闭隐藏.
constexpr EditorField kFields[] = {
    {{105, 38, 221, 24}, FieldStyle::ReadOnly, true},         {{455, 38, 250, 24}, FieldStyle::ReadOnly},
    {{105, 88, 250, 24}, FieldStyle::ReadOnly},               {{455, 88, 74, 24}, FieldStyle::ReadOnly},
    {{105, 138, 286, 24}, FieldStyle::Path},                  {{616, 88, 61, 24}, FieldStyle::ReadOnlyCentred, true},
    {{390, 138, 100, 24}, FieldStyle::ReadOnlyCentred},       {{489, 138, 100, 24}, FieldStyle::ReadOnlyCentred, true},
};

// The pictures after the four switches (which come in PopupPicture order).
enum Picture { kExecutableIcon = 4, kSizeButton, kTestButton, kCaptureIcon };

// Picture indexes 0 to 3 are the switches in PopupPicture order and 4 to 7 follow the Picture
// enum. Each pair of switches shares one place, so only one of a pair is shown at a time. The
// executable icon gets no image and no tip.
RuleEditorLayout Layout(const PopupEditorTexts& texts) {
  // The tips of the four switches, in the same order as the switches.
  const std::array<const char*, 4>& help = texts.pictureHelp;
  return {
      .className = kPopupEditorWindowClass,
      .window = {50, 50, 760, 290},
      .fieldIdBase = kIdPopupEditorField,
      .labels = kLabels,
      .fields = kFields,
      .pictures =
          {
              // The switches show when the logic says which of each pair applies.
              {{617, 138, 30, 24}, kIdPopupEditorSwitch + 0, IDI_MODE_POINTED, false, help[0]},
              {{617, 138, 30, 24}, kIdPopupEditorSwitch + 1, IDI_MODE_TOP, false, help[1]},
              {{588, 138, 30, 24}, kIdPopupEditorSwitch + 2, IDI_SWITCH_TO_CLOSE, false, help[2]},
              {{588, 138, 30, 24}, kIdPopupEditorSwitch + 3, IDI_SWITCH_TO_HIDE, false, help[3]},
              {{325, 38, 30, 24}, kIdPopupEditorExecutableIcon},
              {{675, 88, 30, 24}, kIdPopupEditorSizeButton, IDI_SIZE_ANY, true, texts.sizeButtonHelp},
              {{646, 138, 30, 24}, kIdPopupEditorTestButton, IDI_BEETLE, true, texts.testButtonHelp},
              {{675, 138, 30, 24}, kIdPopupEditorCaptureIcon, IDI_CAPTURE, true, texts.captureIconHelp},
          },
      .captureIcon = kCaptureIcon,
      .executableIcon = kExecutableIcon,
      .wholeTextField = static_cast<int>(PopupField::弹窗窗口路径),
      .statusBar = {0, 221, 754, 20},
      .statusBarId = kIdPopupEditorStatus,
      .statusText = texts.hint,
  };
}

}  // namespace

PopupEditorWindow::PopupEditorWindow(HWND owner, const PopupEditorTexts& texts, PopupEditorEvents& events)
    : RuleEditorWindow(owner, Layout(texts)), m_events(events) {}

// The count of matching windows goes stale as windows come and go: it is read again every
// second while the editor is open.
constexpr UINT_PTR kRecountTimer = 2;

// The events get the window first, so they can fill it before the first recount a second later.
void PopupEditorWindow::OnCreated() {
  m_events.OnCreated(*this);
  SetTimer(Handle(), kRecountTimer, 1000, nullptr);
}

// Only the recount timer is handled here; any other id is ignored.
void PopupEditorWindow::OnOwnTimer(UINT_PTR id) {
  if (id == kRecountTimer) m_events.OnRecount();
}

// Left presses pass true and right presses false. Only the capture icon gets a release handler,
// since PictureBox promises exactly one release per press and that ends the drag. The executable
// icon gets no handlers at all.
PictureBox::Events PopupEditorWindow::PictureEvents(int picture) {
  switch (picture) {
    case kExecutableIcon: return {};
    case kSizeButton:
      return {.onLeftPress = [this] { m_events.OnSizeButtonPress(true); },
              .onLeftRelease = nullptr,
              .onRightPress = [this] { m_events.OnSizeButtonPress(false); }};
    case kTestButton:
      return {.onLeftPress = [this] { m_events.OnTestPress(true); },
              .onLeftRelease = nullptr,
              .onRightPress = [this] { m_events.OnTestPress(false); }};
    case kCaptureIcon:
      return {.onLeftPress = [this] { m_events.OnIconPress(true); },
              .onLeftRelease = [this] { m_events.OnIconRelease(); },
              .onRightPress = [this] { m_events.OnIconPress(false); }};
    // Indexes 0 to 3 are the switches, whose numbers equal their PopupPicture values.
    default: {
      const auto which = static_cast<PopupPicture>(picture);
      return {.onLeftPress = [this, which] { m_events.OnPicturePress(which, true); },
              .onLeftRelease = nullptr,
              .onRightPress = [this, which] { m_events.OnPicturePress(which, false); }};
    }
  }
}

void PopupEditorWindow::OnTick() { m_events.OnTick(); }

// The choices go in kMatchChoices order, so each entry's index equals its PopupMatchChoice value.
void PopupEditorWindow::CreateOwnControls() {
  m_matchChoice = CreateControl(WC_COMBOBOXW, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kIdPopupEditorMatchChoice);
  for (const char* choice : kMatchChoices)
    SendMessageW(m_matchChoice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(choice).c_str()));
  m_sourceOnly = CreateControl(L"BUTTON", text::kSourceOnlyBoxCaption, WS_TABSTOP | BS_AUTOCHECKBOX,
                               kIdPopupEditorSourceOnly);
  m_sizeOnly = CreateControl(L"BUTTON", text::kSizeOnlyBoxCaption, WS_TABSTOP | BS_AUTOCHECKBOX, kIdPopupEditorSizeOnly);
  // SS_NOTIFY: a static control takes the mouse, and so shows its tip, only with it.
  m_matchCount = CreateControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, kIdPopupEditorMatchCount);
  // The tip is registered now with empty text; ShowMatchCount only changes its text later.
  Tips().Add(m_matchCount, "");
}

void PopupEditorWindow::PlaceOwnControls() {
  Place(m_matchChoice, kMatchChoicePlace);
  Place(m_sourceOnly, kSourceOnlyPlace);
  Place(m_sizeOnly, kSizeOnlyPlace);
  Place(m_matchCount, kMatchCountPlace);
}

// Each branch checks both the control id and the notification code, so other notifications from
// the same controls are ignored.
void PopupEditorWindow::OnControlCommand(int id, int code) {
  if (id == kIdPopupEditorMatchChoice && code == CBN_SELCHANGE) {
    const LRESULT chosen = SendMessageW(m_matchChoice, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is chosen; the range check drops that and any
    // index past the three choices.
    if (chosen >= 0 && chosen < static_cast<LRESULT>(std::size(kMatchChoices)))
      m_events.OnMatchChosen(static_cast<PopupMatchChoice>(chosen));
  } else if (id == kIdPopupEditorSourceOnly && code == BN_CLICKED) {
    // A BS_AUTOCHECKBOX has already flipped its check by the time BN_CLICKED arrives, so this
    // reads the new state.
    m_events.OnSourceOnlyChanged(SendMessageW(m_sourceOnly, BM_GETCHECK, 0, 0) == BST_CHECKED);
  } else if (id == kIdPopupEditorSizeOnly && code == BN_CLICKED) {
    m_events.OnSizeOnlyChanged(SendMessageW(m_sizeOnly, BM_GETCHECK, 0, 0) == BST_CHECKED);
  } else if (id == kIdPopupEditorField + static_cast<int>(PopupField::弹窗窗口标题) && code == EN_CHANGE) {
    m_events.OnTitleTyped();
  }
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so setting the choice from the logic does not come back as
// OnMatchChosen.
void PopupEditorWindow::SetMatchChoice(PopupMatchChoice choice) {
  SendMessageW(m_matchChoice, CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
}

// BM_SETCHECK sends no BN_CLICKED, so this does not call OnSourceOnlyChanged.
void PopupEditorWindow::SetSourceOnly(bool on) {
  SendMessageW(m_sourceOnly, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void PopupEditorWindow::SetSizeOnly(bool on) {
  SendMessageW(m_sizeOnly, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The field is invalidated with erasing so that it repaints at once in its new state.
void PopupEditorWindow::SetTitleEditable(bool editable) {
  SetFieldReadOnly(static_cast<int>(PopupField::弹窗窗口标题), !editable);
  InvalidateRect(FieldHandle(static_cast<int>(PopupField::弹窗窗口标题)), nullptr, TRUE);
}

// The label's text and its tip change together.
void PopupEditorWindow::ShowMatchCount(const std::string& text, const std::string& tip) {
  SetWindowTextW(m_matchCount, Widen(text).c_str());
  Tips().SetText(m_matchCount, tip);
}

void PopupEditorWindow::OnClosing() { m_events.OnClosing(); }

// PopupField values index kFields directly, so that enum and the table must keep the same order.
void PopupEditorWindow::SetField(PopupField field, const std::string& text) {
  SetFieldText(static_cast<int>(field), text);
}

std::string PopupEditorWindow::Field(PopupField field) const { return FieldText(static_cast<int>(field)); }

void PopupEditorWindow::ShowPicture(PopupPicture picture, bool visible) {
  ShowPictureBox(static_cast<int>(picture), visible);
}

void PopupEditorWindow::SetExecutableIcon(const std::vector<std::uint8_t>& picture) { ShowExecutableIcon(picture); }

void PopupEditorWindow::BeginCapture() { StartCapture(); }

void PopupEditorWindow::EndCapture() { StopCapture(); }

// The window lives on this stack frame; RunModal returns only after it has been destroyed.
void Win32EditorWindows::RunPopupEditor(PopupEditorEvents& events) {
  PopupEditorWindow window(m_owner, m_popupTexts, events);
  window.RunModal(m_popupTexts.caption);
}

}  // namespace vantrel::win32
