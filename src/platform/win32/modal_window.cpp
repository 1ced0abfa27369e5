#include "platform/win32/modal_window.h"

namespace vantrel::win32 {

void ModalWindow::RunModal(const wchar_t* className, const std::string& caption) {
  Register({.name = className,
            .icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)),
            .background = GetSysColorBrush(COLOR_BTNFACE)});

  const bool ownerEnabled = m_owner != nullptr && IsWindowEnabled(m_owner);
  if (ownerEnabled) EnableWindow(m_owner, FALSE);
  if (CreateBound(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, className, caption,
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, m_owner) != nullptr) {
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
      DispatchQueued(message);  // Tab moves between the edit boxes, as in a dialog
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

}  // namespace vantrel::win32
