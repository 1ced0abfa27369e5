#include "platform/win32/pointer_windows_win32.h"

#include <windows.h>

#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
WindowHandle ToHandle(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// A hung program under the cursor must not freeze the drag: the text is asked for with a
// time limit and reads as empty when no answer comes.
constexpr UINT kTextTimeoutMs = 200;

}  // namespace

ScreenPoint Win32PointerWindows::CursorPosition() const {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

WindowHandle Win32PointerWindows::WindowAt(ScreenPoint point) const {
  return ToHandle(WindowFromPoint(POINT{point.x, point.y}));
}

WindowHandle Win32PointerWindows::Parent(WindowHandle window) const { return ToHandle(GetParent(ToHwnd(window))); }

WindowHandle Win32PointerWindows::NextSibling(WindowHandle window) const {
  return ToHandle(GetWindow(ToHwnd(window), GW_HWNDNEXT));
}

std::string Win32PointerWindows::WindowText(WindowHandle window) const {
  const HWND hwnd = ToHwnd(window);
  if (!IsWindow(hwnd)) return {};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &length) || length == 0)
    return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                           kTextTimeoutMs, &copied))
    return {};
  text.resize(copied < text.size() ? copied : text.size() - 1);
  return Narrow(text);
}

std::string Win32PointerWindows::LongClassName(WindowHandle window) const {
  wchar_t name[259] = {};
  const int length = GetClassNameW(ToHwnd(window), name, 259);
  return length > 0 ? Narrow(std::wstring_view(name, static_cast<std::size_t>(length))) : std::string();
}

}  // namespace vantrel::win32
