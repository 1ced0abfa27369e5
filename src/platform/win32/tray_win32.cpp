#include "platform/win32/tray_win32.h"

#include <shellapi.h>

#include <utility>

#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

// The picture of the resources for the state, loaded at the size the tray shows.
HICON LoadTrayPicture(bool paused) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(paused ? IDI_TRAY_PAUSED : 1),
                                       IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

}  // namespace

bool Win32TrayIcon::Add() {
  if (m_owner == nullptr) return false;
  m_icon.Reset(LoadTrayPicture(m_paused));
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = m_owner;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = m_icon.Get();
  lstrcpynW(data.szTip, m_tip.c_str(), ARRAYSIZE(data.szTip));
  m_added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  return m_added;
}

void Win32TrayIcon::Remove() {
  if (m_owner != nullptr && m_added) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_owner;
    data.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  m_added = false;
  m_icon.Reset();
}

void Win32TrayIcon::SetTip(const std::string& tip) {
  m_tip = Widen(tip);
  if (m_owner == nullptr || !m_added) return;  // the next Add shows it
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = m_owner;
  data.uID = kTrayIconId;
  data.uFlags = NIF_TIP;
  lstrcpynW(data.szTip, m_tip.c_str(), ARRAYSIZE(data.szTip));
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void Win32TrayIcon::SetPaused(bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  if (m_owner == nullptr || !m_added) return;  // the next Add shows it
  // The new picture is in place before the old one is destroyed: the shell copies it.
  UniqueIcon picture(LoadTrayPicture(m_paused));
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = m_owner;
  data.uID = kTrayIconId;
  data.uFlags = NIF_ICON;
  data.hIcon = picture.Get();
  Shell_NotifyIconW(NIM_MODIFY, &data);
  m_icon = std::move(picture);
}

std::optional<ClientSize> Win32NotificationArea::ToolbarSize() const {
  HWND window = FindWindowW(L"Shell_TrayWnd", nullptr);
  for (const wchar_t* child : {L"TrayNotifyWnd", L"SysPager", L"ToolbarWindow32"}) {
    if (window == nullptr) return std::nullopt;
    window = FindWindowExW(window, nullptr, child, nullptr);
  }
  if (window == nullptr) return std::nullopt;
  m_toolbar = window;
  RECT client{};
  GetClientRect(window, &client);
  return ClientSize{client.right, client.bottom};
}

std::uint32_t Win32NotificationArea::ShellProcessId() const {
  const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  DWORD processId = 0;
  if (taskbar != nullptr) GetWindowThreadProcessId(taskbar, &processId);
  return processId;
}

bool Win32NotificationArea::SendMouseMove(int x, int y) {
  // A move costs the shell microseconds; one that takes longer means it is busy or hung.
  constexpr UINT kTimeoutMs = 100;
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(m_toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG | SMTO_BLOCK, kTimeoutMs,
                             &result) != 0;
}

}  // namespace vantrel::win32
