/*
 * Wraps one tooltip control per owner window. Each tool is keyed by its own window handle and
 * registered under its parent, and the control subclasses it to watch its mouse. Fixed texts are
 * copied into the control when added or replaced. Window-text tools use a callback that
 * HandleNotify answers, so the owner must forward its WM_NOTIFY there.
 */
#include "platform/win32/tooltips.h"

#include <commctrl.h>

#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

TTTOOLINFOW ToolInfo(HWND owner, HWND tool) {
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // TTF_IDISHWND makes uId the tool's window handle; TTF_SUBCLASS lets the control see that
  // window's mouse messages without relaying them.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  return info;
}

}  // namespace

void Tooltips::Create(HWND owner, int maxWidth) {
  // TTS_ALWAYSTIP shows tips even while the owner is inactive, and TTS_NOPREFIX shows an & as
  // typed.
  m_hwnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  SetMaxWidth(maxWidth);
}

void Tooltips::SetMaxWidth(int maxWidth) { SendMessageW(m_hwnd, TTM_SETMAXTIPWIDTH, 0, maxWidth); }

void Tooltips::Add(HWND tool, const std::string& text) {
  std::wstring wide = Widen(text);
  // The (parent, tool) pair identifies the tool, and SetText builds the same pair so that it finds
  // it again.
  TTTOOLINFOW info = ToolInfo(GetParent(tool), tool);
  info.lpszText = wide.data();  // copied by the control
  SendMessageW(m_hwnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void Tooltips::SetText(HWND tool, const std::string& text) {
  std::wstring wide = Widen(text);
  TTTOOLINFOW info = ToolInfo(GetParent(tool), tool);
  info.lpszText = wide.data();
  SendMessageW(m_hwnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void Tooltips::AddWindowText(HWND tool) {
  TTTOOLINFOW info = ToolInfo(GetParent(tool), tool);
  info.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(m_hwnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

bool Tooltips::HandleNotify(const NMHDR* header) {
  // Before Create, or for another control's notification, nothing is claimed.
  if (m_hwnd == nullptr || header->hwndFrom != m_hwnd || header->code != TTN_GETDISPINFOW) return false;
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(header));
  const HWND tool = reinterpret_cast<HWND>(info->hdr.idFrom);
  // The text may be longer than the 80 characters of szText: hand out our own buffer.
  m_shown.assign(static_cast<std::size_t>(GetWindowTextLengthW(tool)) + 1, L'\0');
  // Room is the length plus one for the zero. The resize trims to what GetWindowTextW actually
  // copied, so a text that shrank meanwhile leaves no stray zeros.
  m_shown.resize(static_cast<std::size_t>(GetWindowTextW(tool, m_shown.data(), static_cast<int>(m_shown.size()))));
  // This pointer stays valid until the next TTN_GETDISPINFOW reassigns m_shown.
  info->lpszText = m_shown.data();
  return true;
}

}  // namespace vantrel::win32
