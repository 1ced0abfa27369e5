#include "platform/win32/process_editor_window.h"

#include <commctrl.h>

#include "platform/control_ids.h"
#include "platform/win32/dpi.h"
#include "platform/win32/modal_window.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/ui_font.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kClassName[] = L"VantrelProcessEditor";
constexpr UINT kPollTimer = 1;  // 时钟1
constexpr Rect kWindowPlace{60, 60, 760, 225};

struct LabelPlace {
  Rect place;
  const char* text;
};
constexpr LabelPlace kLabels[] = {
    {{40, 40, 65, 20}, "窗口句柄："}, {{390, 40, 65, 20}, "进程标题："}, {{40, 90, 65, 20}, "进程名称："},
    {{392, 90, 63, 20}, "程序路径："}, {{40, 140, 65, 20}, "规则文本："},
};

// In ProcessField order: 进程窗口句柄, 进程窗口标题, 进程窗口名称, 进程窗口路径, 进程规则文本.
constexpr Rect kFieldPlaces[] = {
    {105, 38, 221, 24}, {455, 38, 250, 24}, {105, 88, 250, 24}, {455, 88, 250, 24}, {105, 138, 571, 24},
};

constexpr Rect kExecutableIconPlace{325, 38, 30, 24};
constexpr Rect kCaptureIconPlace{675, 138, 30, 24};
constexpr int kTooltipWidth = 360;



}  // namespace

void ProcessEditorWindow::RunModal() {
  m_captureCursor = LoadOwnCursor(IDC_CAPTURE);
  ModalWindow::RunModal(kClassName, m_texts.caption);
}

LRESULT ProcessEditorWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      AdoptDpi();
      CreateControls();
      ApplyLayout();
      m_events.OnCreated(*this);
      return 0;
    case WM_TIMER:
      if (wParam == kPollTimer) m_events.OnTick();
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels sit on the window's face colour.
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NOTIFY:
      m_tooltips.HandleNotify(reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_COMMAND:
      // IsDialogMessage turns Enter and Escape into IDOK and IDCANCEL; the editor has no
      // buttons for them, so they do nothing.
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

void ProcessEditorWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  auto setFont = [this](HWND hwnd) { SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE); };
  for (const LabelPlace& label : kLabels) {
    HWND hwnd = CreateWindowExW(0, L"STATIC", Widen(label.text).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, 0,
                                m_hwnd, nullptr, instance, nullptr);
    setFont(hwnd);
    m_labels.push_back(hwnd);
  }
  for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
    // Plain boxes the user can type into: a capture fills them, the user may correct them.
    m_fields[i] = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0, m_hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdProcessEditorField + i)), instance,
                                  nullptr);
    setFont(m_fields[i]);
  }
  m_executableIcon.Create(m_hwnd, kIdProcessEditorExecutableIcon, {});
  m_captureIcon.Create(m_hwnd, kIdProcessEditorCaptureIcon,
                       {.onLeftPress = [this] { m_events.OnIconPress(); },
                        .onLeftRelease = [this] { m_events.OnIconRelease(); },
                        .onRightPress = nullptr});
  m_captureIcon.ShowIcon(IDI_CAPTURE);
  m_captureIcon.SetCursor(m_captureCursor.Get());
  for (PictureBox* box : {&m_executableIcon, &m_captureIcon}) ShowWindow(box->Handle(), SW_SHOW);

  // An empty rule-text box shows how a rule is written.
  SendMessageW(FieldHandle(ProcessField::进程规则文本), EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(Widen(m_texts.ruleTextPattern).c_str()));
  m_tooltips.Create(m_hwnd, ScaleForDpi(kTooltipWidth, m_dpi));
  m_tooltips.Add(m_captureIcon.Handle(), m_texts.captureIconHelp);
  m_tooltips.AddWindowText(FieldHandle(ProcessField::进程窗口路径));
}

void ProcessEditorWindow::ApplyLayout() {
  for (std::size_t i = 0; i < m_labels.size(); ++i) PlaceScaled(m_labels[i], kLabels[i].place, m_dpi);
  for (std::size_t i = 0; i < m_fields.size(); ++i) PlaceScaled(m_fields[i], kFieldPlaces[i], m_dpi);
  PlaceScaled(m_executableIcon.Handle(), kExecutableIconPlace, m_dpi);
  PlaceScaled(m_captureIcon.Handle(), kCaptureIconPlace, m_dpi);
  m_tooltips.SetMaxWidth(ScaleForDpi(kTooltipWidth, m_dpi));
  SetWindowPos(m_hwnd, nullptr, ScaleForDpi(kWindowPlace.left, m_dpi), ScaleForDpi(kWindowPlace.top, m_dpi),
               ScaleForDpi(kWindowPlace.width, m_dpi), ScaleForDpi(kWindowPlace.height, m_dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void ProcessEditorWindow::SetField(ProcessField field, const std::string& text) {
  SetWindowTextW(FieldHandle(field), Widen(text).c_str());
}

std::string ProcessEditorWindow::Field(ProcessField field) const {
  const HWND hwnd = FieldHandle(field);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void ProcessEditorWindow::SetExecutableIcon(const std::vector<std::uint8_t>& picture) {
  m_executableIcon.ShowBmp(picture);
}

void ProcessEditorWindow::BeginCapture() {
  m_captureIcon.SetCursor(m_captureCursor.Get());
  m_captureIcon.ShowNothing();
  UpdateWindow(m_captureIcon.Handle());  // the icon seems picked up before the mouse is taken
  // A click released before this point leaves nothing to capture.
  if (!m_captureIcon.IsPressed()) return;
  SetCapture(m_captureIcon.Handle());
  SetTimer(m_hwnd, kPollTimer, 100, nullptr);
}

void ProcessEditorWindow::EndCapture() {
  KillTimer(m_hwnd, kPollTimer);
  if (GetCapture() == m_captureIcon.Handle()) ReleaseCapture();
  m_captureIcon.ShowIcon(IDI_CAPTURE);
  m_captureIcon.SetCursor(m_captureCursor.Get());
}

void Win32EditorWindows::RunProcessEditor(ProcessEditorEvents& events) {
  ProcessEditorWindow window(m_owner, m_processTexts, events);
  window.RunModal();
}

}  // namespace vantrel::win32
