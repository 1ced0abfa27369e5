/*
 * Builds a rule editor's window from its layout table and passes its messages to the editor's
 * hooks. WM_CREATE first reads the DPI, then creates and places every control, and calls OnCreated
 * last, so an editor's logic finds all its controls in place. Labels, fields and pictures are kept
 * in vectors indexed like the layout's entries. That shared index is how the colour handler, the
 * tooltips and the field accessors find a control. Timer 1 drives the drag capture between
 * StartCapture and StopCapture, and m_settingText keeps the program's own text changes from
 * reaching OnControlCommand.
 */
#include "platform/win32/rule_editor_window.h"

#include <commctrl.h>

#include "platform/win32/dpi.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

// The capture's poll timer. WM_TIMER sends this id to OnTick and every other id to OnOwnTimer, so
// an editor's own timers need a different id.
constexpr UINT kPollTimer = 1;  // 时钟1
// Tooltip width at 96 DPI, scaled when the tooltips are made and again at each layout.
constexpr int kTooltipWidth = 360;
// The status bar's single pane ends at this edge, given at 96 DPI and scaled in ApplyLayout before
// SB_SETPARTS takes it.
constexpr int kStatusPaneEdge = 1000;

// Makes one field as a child window with the given control id, sized 0 x 0 until ApplyLayout
// places it. Path fields are statics and the rest are edit boxes. Only Typed fields join the tab
// order.
HWND CreateField(HWND parent, const EditorField& field, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HMENU menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (field.style) {
    // A static rather than an edit box, so SS_PATHELLIPSIS can shorten the middle of a long path;
    // the field never takes focus or typing.
    case FieldStyle::Path:
      // The tooltip shows the whole text.
      return CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"",
                             style | SS_LEFT | SS_PATHELLIPSIS | SS_CENTERIMAGE | SS_NOPREFIX | SS_NOTIFY, 0, 0, 0, 0,
                             parent, menu, instance, nullptr);
    case FieldStyle::Typed: style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT; break;
    case FieldStyle::ReadOnly: style |= ES_AUTOHSCROLL | ES_READONLY | ES_LEFT; break;
    case FieldStyle::ReadOnlyCentred: style |= ES_AUTOHSCROLL | ES_READONLY | ES_CENTER; break;
  }
  return CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, parent, menu, instance, nullptr);
}

}  // namespace

// The cursor is loaded before the window exists because CreateControls, run from WM_CREATE inside
// ModalWindow::RunModal, hands it to the capture picture.
void RuleEditorWindow::RunModal(const std::string& caption) {
  m_captureCursor = LoadOwnCursor(IDC_CAPTURE);
  ModalWindow::RunModal(m_layout.className, caption);
}

LRESULT RuleEditorWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Order matters. AdoptDpi sets m_dpi, which CreateControls uses for the tooltip width and
    // ApplyLayout uses for every place, and OnCreated comes last so the editor sees its finished
    // controls.
    case WM_CREATE:
      AdoptDpi();
      // The brush must exist before any field is drawn, because WM_CTLCOLORSTATIC returns it for
      // every field.
      m_white.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
      CreateControls();
      ApplyLayout();
      OnCreated();
      return 0;
    case WM_TIMER:
      if (wParam == kPollTimer) OnTick();
      else OnOwnTimer(wParam);
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Read-only fields read on white, the red ones in red; labels sit on the face colour.
      const HDC dc = reinterpret_cast<HDC>(wParam);
      const HWND control = reinterpret_cast<HWND>(lParam);
      // Read-only edit boxes ask their colours through this message too. A field is found by its
      // handle, and its layout entry at the same index decides whether it is red; the two indexes
      // match because CreateControls pushes one handle per layout entry, in order.
      for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] != control) continue;
        SetTextColor(dc, m_layout.fields[i].red ? RGB(0xD0, 0x00, 0x00) : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(m_white.Get());
      }
      // Any other static, such as a label, draws its text with no background of its own over the
      // button-face brush.
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NOTIFY: {
      // Tooltips see each notification first. Whatever they leave goes to the editor's hook, whose
      // result is returned only when the hook says it handled it.
      if (m_tooltips.HandleNotify(reinterpret_cast<const NMHDR*>(lParam))) return 0;
      LRESULT result = 0;
      return OnControlNotify(reinterpret_cast<NMHDR*>(lParam), result) ? result : 0;
    }
    case WM_COMMAND:
      // Keyboard navigation turns Enter and Escape into IDOK and IDCANCEL; the editors
      // have no buttons for them, so they do nothing. Controls name themselves in lParam.
      if (lParam != 0 && !m_settingText) OnControlCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      CloseAfter([this] { OnClosing(); });
      return 0;
    case WM_DESTROY:
      // Also killed here, in case a capture is still polling when the window is destroyed.
      KillTimer(m_hwnd, kPollTimer);
      MarkDestroyed();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

// Creates the table's controls in table order, so each vector's index matches its layout entry.
// After them come the status bar, the cue banner and the tooltips, and last the editor's own
// controls.
void RuleEditorWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const EditorLabel& label : m_layout.labels) {
    const HWND hwnd = CreateWindowExW(0, L"STATIC", Widen(label.text).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0,
                                      0, 0, m_hwnd, nullptr, instance, nullptr);
    SetFontOf(hwnd);
    m_labels.push_back(hwnd);
  }
  for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
    const HWND hwnd = CreateField(m_hwnd, m_layout.fields[i], m_layout.fieldIdBase + static_cast<int>(i));
    SetFontOf(hwnd);
    m_fields.push_back(hwnd);
  }
  for (std::size_t i = 0; i < m_layout.pictures.size(); ++i) {
    const EditorPicture& picture = m_layout.pictures[i];
    // Each box sits behind a unique_ptr, so it keeps one address while the vector grows. Its index
    // i goes to PictureEvents so the editor can tell which picture fired.
    auto& box = m_pictures.emplace_back(std::make_unique<PictureBox>());
    box->Create(m_hwnd, picture.id, PictureEvents(static_cast<int>(i)));
    if (picture.icon != 0) box->ShowIcon(picture.icon);
    if (static_cast<int>(i) == m_layout.captureIcon) box->SetCursor(m_captureCursor.Get());
  }
  // Shown in a second pass once every box exists; an entry with shown false stays hidden until the
  // editor calls ShowPictureBox.
  for (std::size_t i = 0; i < m_layout.pictures.size(); ++i)
    if (m_layout.pictures[i].shown) ShowWindow(m_pictures[i]->Handle(), SW_SHOW);

  // A layout width of 0 means no status bar, and m_statusBar then stays null, which ApplyLayout
  // checks.
  if (m_layout.statusBar.width > 0) {
    // CCS_NOPARENTALIGN and CCS_NORESIZE keep the bar where the layout puts it instead of docking
    // it along the parent's bottom.
    m_statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE,
                                  0, 0, 0, 0, m_hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_layout.statusBarId)), instance, nullptr);
    SetFontOf(m_statusBar);
    SendMessageW(m_statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Widen(m_layout.statusText).c_str()));
  }
  // cueFieldIndex -1 means no cue text. TRUE keeps the cue visible even while the empty field has
  // focus.
  if (m_layout.cueFieldIndex >= 0)
    SendMessageW(m_fields[static_cast<std::size_t>(m_layout.cueFieldIndex)], EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(Widen(m_layout.cueField).c_str()));

  m_tooltips.Create(m_hwnd, ScaleForDpi(kTooltipWidth, m_dpi));
  for (std::size_t i = 0; i < m_layout.pictures.size(); ++i)
    if (m_layout.pictures[i].tip != nullptr) m_tooltips.Add(m_pictures[i]->Handle(), m_layout.pictures[i].tip);
  // Precondition: wholeTextField must be a valid field index, because it is used here without a
  // check.
  m_tooltips.AddWindowText(m_fields[static_cast<std::size_t>(m_layout.wholeTextField)]);
  CreateOwnControls();
}

// For controls an editor adds itself. Each is a visible child with the window's font, sized 0 x 0
// until PlaceOwnControls calls Place.
HWND RuleEditorWindow::CreateControl(const wchar_t* className, const std::string& text, DWORD style, int id) {
  const HWND control =
      CreateWindowExW(0, className, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_hwnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SetFontOf(control);
  return control;
}

// Places a control at its 96-DPI rectangle scaled to the window's DPI, the same way the table's
// controls are placed.
void RuleEditorWindow::Place(HWND control, const Rect& place) const { PlaceScaled(control, place, m_dpi); }

void RuleEditorWindow::SetFieldReadOnly(int field, bool readOnly) {
  SendMessageW(FieldHandle(field), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

// Places every control from its 96-DPI rectangle, then the window itself. It runs from WM_CREATE
// after CreateControls and, as an override, wherever ModalWindow calls it.
void RuleEditorWindow::ApplyLayout() {
  // Each vector has as many entries as its layout span, because CreateControls made one handle per
  // entry.
  for (std::size_t i = 0; i < m_labels.size(); ++i) PlaceScaled(m_labels[i], m_layout.labels[i].place, m_dpi);
  for (std::size_t i = 0; i < m_fields.size(); ++i) PlaceScaled(m_fields[i], m_layout.fields[i].place, m_dpi);
  for (std::size_t i = 0; i < m_pictures.size(); ++i)
    PlaceScaled(m_pictures[i]->Handle(), m_layout.pictures[i].place, m_dpi);
  PlaceOwnControls();
  if (m_statusBar != nullptr) {
    PlaceScaled(m_statusBar, m_layout.statusBar, m_dpi);
    int edge = ScaleForDpi(kStatusPaneEdge, m_dpi);
    // SB_SETPARTS takes a part count, here 1, and an array of right edges; the single int serves
    // as that array.
    SendMessageW(m_statusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&edge));
  }
  // Rescaled here as well as at creation, so the tooltip width follows m_dpi whenever the layout
  // is applied again.
  m_tooltips.SetMaxWidth(ScaleForDpi(kTooltipWidth, m_dpi));
  const Rect& window = m_layout.window;
  SetWindowPos(m_hwnd, nullptr, ScaleForDpi(window.left, m_dpi), ScaleForDpi(window.top, m_dpi),
               ScaleForDpi(window.width, m_dpi), ScaleForDpi(window.height, m_dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  FitInWorkArea(m_hwnd);  // its place scaled for a high DPI may reach past the screen's edge
}

void RuleEditorWindow::SetFieldText(int field, const std::string& text) {
  // The edit box sends EN_CHANGE as a WM_COMMAND from inside SetWindowTextW, so the flag must be
  // up during the call; HandleMessage drops commands while it is set.
  m_settingText = true;
  SetWindowTextW(m_fields[static_cast<std::size_t>(field)], Widen(text).c_str());
  m_settingText = false;
}

std::string RuleEditorWindow::FieldText(int field) const {
  const HWND hwnd = m_fields[static_cast<std::size_t>(field)];
  // One extra unit leaves room for the terminator GetWindowTextW writes. The string is then cut to
  // the count the call returns.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void RuleEditorWindow::ShowPictureBox(int picture, bool visible) {
  ShowWindow(m_pictures[static_cast<std::size_t>(picture)]->Handle(), visible ? SW_SHOW : SW_HIDE);
}

void RuleEditorWindow::ShowExecutableIcon(const std::vector<std::uint8_t>& picture) {
  // Hands the picture bytes to the picture box chosen by the layout's executableIcon.
  m_pictures[static_cast<std::size_t>(m_layout.executableIcon)]->ShowBmp(picture);
}

// Empties the capture picture so the target looks lifted onto the cursor, and paints that at once.
// It then takes the mouse and starts polling every 100 ms.
void RuleEditorWindow::StartCapture() {
  PictureBox& icon = CaptureIcon();
  icon.SetCursor(m_captureCursor.Get());
  icon.ShowNothing();
  UpdateWindow(icon.Handle());  // the icon seems picked up before the mouse is taken
  // A click released before this point leaves nothing to capture.
  if (!icon.IsPressed()) return;
  // With capture held, mouse messages keep coming to the picture while the pointer is over other
  // windows.
  SetCapture(icon.Handle());
  // Each tick reaches OnTick through WM_TIMER with this id.
  SetTimer(m_hwnd, kPollTimer, 100, nullptr);
}

// Also runs when no capture is active: KillTimer on a timer that is not running just fails, and
// the mouse is released only if the picture still holds it.
void RuleEditorWindow::StopCapture() {
  KillTimer(m_hwnd, kPollTimer);
  PictureBox& icon = CaptureIcon();
  // The capture may already have passed to another window, and releasing only the picture's own
  // capture leaves that window's alone.
  if (GetCapture() == icon.Handle()) ReleaseCapture();
  icon.ShowIcon(IDI_CAPTURE);
  icon.SetCursor(m_captureCursor.Get());
}

}  // namespace vantrel::win32
