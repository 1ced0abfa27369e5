#include "platform/win32/pointer_windows_win32.h"

#include <windows.h>

#include <optional>

#include "platform/win32/stored_title.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
WindowHandle ToHandle(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// A hung program under the cursor must not freeze the drag: the text is asked for with a
// time limit.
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

namespace {

// The text the window gives when asked; nothing when it does not answer in time.
std::optional<std::wstring> AskedText(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &length))
    return std::nullopt;
  if (length == 0) return std::wstring();
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                           kTextTimeoutMs, &copied))
    return std::nullopt;
  text.resize(copied < text.size() ? copied : text.size() - 1);
  return text;
}

}  // namespace

std::string Win32PointerWindows::WindowText(WindowHandle window) const {
  const HWND hwnd = ToHwnd(window);
  if (!IsWindow(hwnd)) return {};
  // A program too busy to answer in time (a pop-up still loading, a loaded machine) or
  // hung still has the title Windows keeps for its window, the one rules are matched
  // against: that, rather than nothing, which would read as an untitled window and make a
  // rule for every untitled one. A window that answers is taken at its word, empty or not.
  const std::optional<std::wstring> asked = AskedText(hwnd);
  return Narrow(asked ? *asked : StoredTitle(hwnd));
}

std::string Win32PointerWindows::LongClassName(WindowHandle window) const {
  wchar_t name[259] = {};
  const int length = GetClassNameW(ToHwnd(window), name, 259);
  return length > 0 ? Narrow(std::wstring_view(name, static_cast<std::size_t>(length))) : std::string();
}

}  // namespace vantrel::win32
