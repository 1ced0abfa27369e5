/*
 * Binds each WindowBase object to its window and routes the window's messages to it. Register
 * installs the shared WindowProc, and CreateBound passes the object as the creation parameter.
 * WindowProc stores the object in GWLP_USERDATA at WM_NCCREATE and forwards later messages to
 * HandleMessage. It handles WM_DPICHANGED itself through ChangeDpi. The pointer is cleared at
 * WM_NCDESTROY and in the destructor, after which messages fall to DefWindowProcW. SetFontOf uses
 * m_font, which is empty until AdoptDpi has run.
 */
#include "platform/win32/window_base.h"

#include "platform/win32/dpi.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/ui_font.h"

namespace vantrel::win32 {

WindowBase::~WindowBase() {
  if (m_hwnd != nullptr && IsWindow(m_hwnd)) {
    // By the base destructor the derived parts are already gone, so WM_DESTROY and WM_NCDESTROY
    // must find no object and go to DefWindowProcW.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
}

bool WindowBase::IsOurs(HWND hwnd) {
  // Checked by procedure address, not class name, so it holds for every class registered through
  // Register.
  return GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&WindowBase::WindowProc);
}

bool WindowBase::Register(const WindowClass& windowClass) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = windowClass.style;
  wc.lpfnWndProc = &WindowBase::WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = windowClass.icon;
  wc.hIconSm = windowClass.icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = windowClass.background;
  wc.lpszClassName = windowClass.name;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND WindowBase::CreateBound(DWORD exStyle, const wchar_t* className, const std::string& title, DWORD style, int x,
                             int y, int width, int height, HWND parent, int childId) {
  // For a child window the HMENU slot carries its control ID; 0 means no ID and no menu.
  const HMENU menu = childId != 0 ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId)) : nullptr;
  CreateWindowExW(exStyle, className, Widen(title).c_str(), style, x, y, width, height, parent, menu,
                  GetModuleHandleW(nullptr), this);
  // WindowProc sets m_hwnd during WM_NCCREATE, inside CreateWindowExW. If creation fails after
  // that point, WM_NCDESTROY resets m_hwnd to nullptr, so the caller sees failure either way.
  return m_hwnd;
}

void WindowBase::AdoptDpi() {
  m_dpi = DpiOf(m_hwnd);
  m_font = CreateUiFont(m_dpi);
}

void WindowBase::SetFontOf(HWND child) const {
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
}

void WindowBase::ChangeDpi(int dpi, const RECT& suggested) {
  m_dpi = dpi;
  UniqueFont font = CreateUiFont(dpi);
  for (HWND child = GetWindow(m_hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
  m_font = std::move(font);  // the old font is freed only after no control uses it
  ApplyLayout();
  SetWindowPos(m_hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Larger at the new DPI, a window may reach past the monitor's edge.
  if (GetParent(m_hwnd) == nullptr) FitInWorkArea(m_hwnd);
  // WM_SETFONT was sent without redrawing, so the children are repainted here with the new font.
  RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK WindowBase::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    // The object arrives as the creation parameter that CreateBound passed.
    self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Messages sent before WM_NCCREATE, or after the object is detached, have no object to reach.
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    if (message == WM_NCCREATE) self->OnBound();
    if (message == WM_DPICHANGED) {
      // HIWORD is the new Y DPI, which Windows sets equal to X, and lParam points to the suggested
      // rectangle. Returning here means derived classes never see this message.
      self->ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    }
    const LRESULT result = self->HandleMessage(message, wParam, lParam);
    // The object is detached only after HandleMessage, so a derived class still gets WM_NCDESTROY
    // itself.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->m_hwnd = nullptr;
    }
    return result;
  } catch (...) {
    // Nothing may unwind through Windows' frames; the event is dropped, the program goes on.
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void DispatchQueued(MSG& message) {
  // Keyboard navigation for the top-level window the message is for, when it is one of
  // ours: a disabled owner never has the focus, so a modal editor keeps it to itself.
  if (message.hwnd != nullptr) {
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root != nullptr && WindowBase::IsOurs(root) && IsDialogMessageW(root, &message)) return;
  }
  // Thread messages, which have no window, and anything not taken by dialog navigation are handled
  // here.
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace vantrel::win32
