#include "platform/win32/popup_editor_window.h"

#include <commctrl.h>

#include "platform/control_ids.h"
#include "platform/win32/dpi.h"
#include "platform/win32/modal_window.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/ui_font.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kClassName[] = L"VantrelPopupEditor";
constexpr UINT kPollTimer = 1;
constexpr Rect kWindowPlace{50, 50, 760, 245};
constexpr Rect kStatusBarPlace{0, 176, 754, 20};

struct LabelPlace {
  Rect place;
  const char* text;
};
constexpr LabelPlace kLabels[] = {
    {{40, 40, 65, 20}, "窗口句柄："}, {{390, 40, 65, 20}, "窗口标题："}, {{40, 90, 65, 20}, "窗口类名："},
    {{390, 90, 60, 20}, "窗口大小："}, {{40, 140, 60, 20}, "弹窗来源："},
};

// In PopupField order.
constexpr Rect kFieldPlaces[] = {
    {105, 38, 221, 24}, {455, 38, 250, 24}, {105, 88, 250, 24}, {455, 88, 162, 24},
    {105, 138, 286, 24}, {616, 88, 61, 24}, {390, 138, 100, 24}, {489, 138, 100, 24},
};

// In PopupPicture order: 鼠标捕获图片, 祖句柄图片, 关闭窗口_图片, 隐藏窗口_图片.
constexpr Rect kSwitchPlaces[] = {{617, 138, 30, 24}, {617, 138, 30, 24}, {588, 138, 30, 24}, {588, 138, 30, 24}};
constexpr int kSwitchImages[] = {IDI_MODE_POINTED, IDI_MODE_TOP, IDI_SWITCH_TO_CLOSE, IDI_SWITCH_TO_HIDE};

constexpr Rect kExecutableIconPlace{325, 38, 30, 24};
constexpr Rect kSizeButtonPlace{675, 88, 30, 24};
constexpr Rect kTestButtonPlace{646, 138, 30, 24};
constexpr Rect kCaptureIconPlace{675, 138, 30, 24};
constexpr int kTooltipWidth = 360;

bool IsRedField(int index) {
  return index == static_cast<int>(PopupField::弹窗窗口句柄) || index == static_cast<int>(PopupField::测试结果) ||
         index == static_cast<int>(PopupField::关闭隐藏);
}

bool IsCentredField(int index) {
  return index == static_cast<int>(PopupField::测试结果) || index == static_cast<int>(PopupField::捕获方式) ||
         index == static_cast<int>(PopupField::关闭隐藏);
}



}  // namespace

void PopupEditorWindow::RunModal() {
  m_captureCursor = LoadOwnCursor(IDC_CAPTURE);
  ModalWindow::RunModal(kClassName, m_texts.caption);
}

LRESULT PopupEditorWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      AdoptDpi();
      m_white.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
      CreateControls();
      ApplyLayout();
      m_events.OnCreated(*this);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kPollTimer) m_events.OnTick();
      return 0;
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      const HWND control = reinterpret_cast<HWND>(lParam);
      for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        if (m_fields[i] != control) continue;
        SetTextColor(dc, IsRedField(i) ? RGB(0xD0, 0x00, 0x00) : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(m_white.Get());
      }
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NOTIFY:
      m_tooltips.HandleNotify(reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_CLOSE:
      CloseAfter([this] { m_events.OnClosing(); });
      return 0;
    case WM_DESTROY:
      KillTimer(m_hwnd, kPollTimer);
      MarkDestroyed();
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

void PopupEditorWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  auto setFont = [this](HWND hwnd) { SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE); };
  for (const LabelPlace& label : kLabels) {
    HWND hwnd = CreateWindowExW(0, L"STATIC", Widen(label.text).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, 0,
                                m_hwnd, nullptr, instance, nullptr);
    setFont(hwnd);
    m_labels.push_back(hwnd);
  }
  for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
    const HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPopupEditorField + i));
    if (i == static_cast<int>(PopupField::弹窗窗口路径)) {
      // A long path keeps its file name in view: the middle gives way to "...", and the
      // tooltip shows the whole text.
      m_fields[i] = CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"",
                                    WS_CHILD | WS_VISIBLE | SS_LEFT | SS_PATHELLIPSIS | SS_CENTERIMAGE | SS_NOPREFIX |
                                        SS_NOTIFY,
                                    0, 0, 0, 0, m_hwnd, id, instance, nullptr);
    } else {
      // Read-only: every value comes from a capture, a switch or the test, never from typing.
      const DWORD style =
          WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_READONLY | (IsCentredField(i) ? ES_CENTER : ES_LEFT);
      m_fields[i] = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, m_hwnd, id, instance, nullptr);
    }
    setFont(m_fields[i]);
  }
  for (int i = 0; i < 4; ++i) {
    const auto picture = static_cast<PopupPicture>(i);
    m_switches[i].Create(m_hwnd, kIdPopupEditorSwitch + i,
                         {.onLeftPress = [this, picture] { m_events.OnPicturePress(picture, true); },
                          .onLeftRelease = nullptr,
                          .onRightPress = [this, picture] { m_events.OnPicturePress(picture, false); }});
    m_switches[i].ShowIcon(kSwitchImages[i]);
  }
  m_executableIcon.Create(m_hwnd, kIdPopupEditorExecutableIcon, {});
  m_sizeButton.Create(m_hwnd, kIdPopupEditorSizeButton,
                      {.onLeftPress = [this] { m_events.OnSizeButtonPress(true); },
                       .onLeftRelease = nullptr,
                       .onRightPress = [this] { m_events.OnSizeButtonPress(false); }});
  m_sizeButton.ShowIcon(IDI_SIZE_ANY);
  m_testButton.Create(m_hwnd, kIdPopupEditorTestButton,
                      {.onLeftPress = [this] { m_events.OnTestPress(true); },
                       .onLeftRelease = nullptr,
                       .onRightPress = [this] { m_events.OnTestPress(false); }});
  m_testButton.ShowIcon(IDI_BEETLE);
  m_captureIcon.Create(m_hwnd, kIdPopupEditorCaptureIcon,
                       {.onLeftPress = [this] { m_events.OnIconPress(true); },
                        .onLeftRelease = [this] { m_events.OnIconRelease(); },
                        .onRightPress = [this] { m_events.OnIconPress(false); }});
  m_captureIcon.ShowIcon(IDI_CAPTURE);
  m_captureIcon.SetCursor(m_captureCursor.Get());
  for (PictureBox* box : {&m_executableIcon, &m_sizeButton, &m_testButton, &m_captureIcon})
    ShowWindow(box->Handle(), SW_SHOW);

  m_statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE,
                                0, 0, 0, 0, m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPopupEditorStatus)),
                                instance, nullptr);
  setFont(m_statusBar);
  SendMessageW(m_statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Widen(m_texts.hint).c_str()));

  m_tooltips.Create(m_hwnd, ScaleForDpi(kTooltipWidth, m_dpi));
  for (int i = 0; i < 4; ++i) m_tooltips.Add(m_switches[i].Handle(), m_texts.pictureHelp[i]);
  m_tooltips.Add(m_sizeButton.Handle(), m_texts.sizeButtonHelp);
  m_tooltips.Add(m_testButton.Handle(), m_texts.testButtonHelp);
  m_tooltips.Add(m_captureIcon.Handle(), m_texts.captureIconHelp);
  m_tooltips.AddWindowText(FieldHandle(PopupField::弹窗窗口路径));
}

void PopupEditorWindow::ApplyLayout() {
  for (std::size_t i = 0; i < m_labels.size(); ++i) PlaceScaled(m_labels[i], kLabels[i].place, m_dpi);
  for (std::size_t i = 0; i < m_fields.size(); ++i) PlaceScaled(m_fields[i], kFieldPlaces[i], m_dpi);
  for (std::size_t i = 0; i < m_switches.size(); ++i) PlaceScaled(m_switches[i].Handle(), kSwitchPlaces[i], m_dpi);
  PlaceScaled(m_executableIcon.Handle(), kExecutableIconPlace, m_dpi);
  PlaceScaled(m_sizeButton.Handle(), kSizeButtonPlace, m_dpi);
  PlaceScaled(m_testButton.Handle(), kTestButtonPlace, m_dpi);
  PlaceScaled(m_captureIcon.Handle(), kCaptureIconPlace, m_dpi);
  PlaceScaled(m_statusBar, kStatusBarPlace, m_dpi);
  m_tooltips.SetMaxWidth(ScaleForDpi(kTooltipWidth, m_dpi));
  int edge = ScaleForDpi(1000, m_dpi);
  SendMessageW(m_statusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&edge));
  SetWindowPos(m_hwnd, nullptr, ScaleForDpi(kWindowPlace.left, m_dpi), ScaleForDpi(kWindowPlace.top, m_dpi),
               ScaleForDpi(kWindowPlace.width, m_dpi), ScaleForDpi(kWindowPlace.height, m_dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void PopupEditorWindow::SetField(PopupField field, const std::string& text) {
  SetWindowTextW(FieldHandle(field), Widen(text).c_str());
}

std::string PopupEditorWindow::Field(PopupField field) const {
  const HWND hwnd = FieldHandle(field);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void PopupEditorWindow::ShowPicture(PopupPicture picture, bool visible) {
  ShowWindow(PictureOf(picture).Handle(), visible ? SW_SHOW : SW_HIDE);
}

void PopupEditorWindow::SetExecutableIcon(const std::vector<std::uint8_t>& picture) { m_executableIcon.ShowBmp(picture); }

void PopupEditorWindow::BeginCapture() {
  m_captureIcon.SetCursor(m_captureCursor.Get());
  m_captureIcon.ShowNothing();
  UpdateWindow(m_captureIcon.Handle());  // the icon seems picked up before the mouse is taken
  // A click released before this point leaves nothing to capture.
  if (!m_captureIcon.IsPressed()) return;
  SetCapture(m_captureIcon.Handle());
  SetTimer(m_hwnd, kPollTimer, 100, nullptr);
}

void PopupEditorWindow::EndCapture() {
  KillTimer(m_hwnd, kPollTimer);
  if (GetCapture() == m_captureIcon.Handle()) ReleaseCapture();
  m_captureIcon.ShowIcon(IDI_CAPTURE);
  m_captureIcon.SetCursor(m_captureCursor.Get());
}

void Win32EditorWindows::RunPopupEditor(PopupEditorEvents& events) {
  PopupEditorWindow window(m_owner, m_popupTexts, events);
  window.RunModal();
}

}  // namespace vantrel::win32
