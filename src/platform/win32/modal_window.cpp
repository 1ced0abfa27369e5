#include "platform/win32/modal_window.h"

#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

void ModalWindow::RunModal(const wchar_t* className, const std::string& caption) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);  // fails harmlessly when already registered

  const bool ownerEnabled = m_owner != nullptr && IsWindowEnabled(m_owner);
  if (ownerEnabled) EnableWindow(m_owner, FALSE);
  CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, className, Widen(caption).c_str(),
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, m_owner, nullptr, instance,
                  this);
  if (m_hwnd != nullptr) {
    ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    MSG message;
    while (!m_destroyed) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // the main loop ends the program
        if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
        break;
      }
      // Tab moves between the edit boxes, as in a dialog.
      if (IsDialogMessageW(m_hwnd, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (ownerEnabled) EnableWindow(m_owner, TRUE);
}

void ModalWindow::CloseAfter(const std::function<void()>& closing) {
  ShowWindow(m_hwnd, SW_HIDE);
  if (m_owner != nullptr) EnableWindow(m_owner, TRUE);
  closing();
  // Under Wine the shown owner came back behind the window that was captured; it is what
  // the user returns to, so it comes to the front.
  if (m_owner != nullptr && IsWindowVisible(m_owner)) SetForegroundWindow(m_owner);
  DestroyWindow(m_hwnd);
}

LRESULT CALLBACK ModalWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  auto* self = reinterpret_cast<ModalWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<ModalWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind through Windows' frames; the event is dropped.
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace vantrel::win32
