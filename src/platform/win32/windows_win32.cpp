#include <windows.h>

#include "platform/win32/cbt_hook/hook_names.h"
#include "platform/win32/desktop_ports.h"
#include "platform/win32/stored_title.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
WindowHandle ToHandle(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

}  // namespace

WindowHandle Win32Windows::FindTopWindow(const std::optional<std::string>& className,
                                         const std::optional<std::string>& title, WindowHandle after) const {
  const std::wstring wideClass = className ? Widen(*className) : std::wstring();
  const std::wstring wideTitle = title ? Widen(*title) : std::wstring();
  return ToHandle(FindWindowExW(nullptr, ToHwnd(after), className ? wideClass.c_str() : nullptr,
                                title ? wideTitle.c_str() : nullptr));
}

namespace {

BOOL CALLBACK AddTopHandle(HWND hwnd, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(hwnd);
  return TRUE;
}

}  // namespace

// The title as FindWindowExW compares it: the text the window holds, read without a
// message, so a hung program cannot block the pass.
std::vector<TopWindowName> Win32Windows::TopWindowNames() const {
  std::vector<HWND> handles;
  handles.reserve(64);
  EnumWindows(AddTopHandle, reinterpret_cast<LPARAM>(&handles));
  std::vector<TopWindowName> list;
  list.reserve(handles.size());
  for (HWND hwnd : handles) list.push_back(NameOf(ToHandle(hwnd)));
  return list;
}

TopWindowName Win32Windows::NameOf(WindowHandle window) const {
  const HWND hwnd = ToHwnd(window);
  wchar_t className[257] = {};  // class names have at most 256 characters
  const int length = GetClassNameW(hwnd, className, 257);
  return {window, Narrow(std::wstring_view(className, length > 0 ? static_cast<std::size_t>(length) : 0)),
          Narrow(StoredTitle(hwnd))};
}

// The system compares names one UTF-16 unit at a time, so letters outside the BMP keep
// their case there: the halves of a surrogate pair are left as they were.
std::string Win32Windows::FoldCase(const std::string& text) const {
  const std::wstring wide = Widen(text);
  std::wstring folded = wide;
  if (!folded.empty()) CharLowerBuffW(folded.data(), static_cast<DWORD>(folded.size()));
  for (std::size_t i = 0; i < wide.size(); ++i)
    if (wide[i] >= 0xD800 && wide[i] <= 0xDFFF) folded[i] = wide[i];
  return Narrow(folded);
}

std::optional<WindowRect> Win32Windows::Rect(WindowHandle window) const {
  RECT r;
  if (!GetWindowRect(ToHwnd(window), &r)) return std::nullopt;
  return WindowRect{r.left, r.top, r.right, r.bottom};
}

bool Win32Windows::Exists(WindowHandle window) const { return IsWindow(ToHwnd(window)) != FALSE; }

bool Win32Windows::IsVisible(WindowHandle window) const { return IsWindowVisible(ToHwnd(window)) != FALSE; }

std::uint32_t Win32Windows::ProcessId(WindowHandle window) const {
  DWORD processId = 0;
  GetWindowThreadProcessId(ToHwnd(window), &processId);
  return processId;
}

std::uint32_t Win32Windows::ThreadId(WindowHandle window) const {
  return GetWindowThreadProcessId(ToHwnd(window), nullptr);
}

// GetWindowTextW reads another process's title without sending it a message, so a hung
// program cannot block us; no more of it than a rule could hold, and one unit beyond.
std::string Win32Windows::Title(WindowHandle window) const {
  std::wstring title(static_cast<std::size_t>(kTitleUnitsRead) + 1, L'\0');
  const int copied = GetWindowTextW(ToHwnd(window), title.data(), kTitleUnitsRead + 1);
  title.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return Narrow(title);
}

std::string Win32Windows::ClassName(WindowHandle window) const {
  wchar_t name[50] = {};
  const int length = GetClassNameW(ToHwnd(window), name, 50);
  return length > 0 ? Narrow(std::wstring_view(name, static_cast<std::size_t>(length))) : std::string();
}

namespace {

struct EnumerationContext {
  const Win32Windows* self;
  std::vector<WindowInfo> list;
};

// A named CALLBACK function: a lambda would have the wrong calling convention on 32 bits.
BOOL CALLBACK AddTopWindow(HWND hwnd, LPARAM parameter) {
  auto* context = reinterpret_cast<EnumerationContext*>(parameter);
  const WindowHandle window = ToHandle(hwnd);
  const Win32Windows& self = *context->self;
  context->list.push_back(
      {window, self.ProcessId(window), self.ThreadId(window), self.Title(window), self.ClassName(window)});
  return TRUE;
}

}  // namespace

std::vector<WindowInfo> Win32Windows::TopWindows() const {
  EnumerationContext context{this, {}};
  EnumWindows(AddTopWindow, reinterpret_cast<LPARAM>(&context));
  return std::move(context.list);
}

bool Win32Windows::IsDesktopWindow(WindowHandle window) const {
  const HWND hwnd = ToHwnd(window);
  const HWND shell = GetShellWindow();
  return hwnd == GetDesktopWindow() || (shell != nullptr && hwnd == shell);
}

void Win32Windows::PostClose(WindowHandle window) { PostMessageW(ToHwnd(window), WM_CLOSE, 0, 0); }

void Win32Windows::HideAsync(WindowHandle window) { ShowWindowAsync(ToHwnd(window), SW_HIDE); }

// The undoing of HideAsync: a hung program cannot hold us up either way. The marks go first:
// SW_SHOW activates the window, and the hook inside its program hides a window that is
// activated unless it carries the given-back mark.
void Win32Windows::ShowAsync(WindowHandle window) {
  const HWND hwnd = ToHwnd(window);
  SetPropW(hwnd, kGivenBackMark, reinterpret_cast<HANDLE>(1));
  RemovePropW(hwnd, kHeldBackMark);
  ShowWindowAsync(hwnd, SW_SHOW);
}

// Long enough for a thread that runs to answer, short enough not to be felt.
constexpr UINT kForceAnswerMs = 50;

bool Win32Windows::ForceClose(WindowHandle window) {
  DWORD_PTR result = 0;
  // SMTO_BLOCK: nothing of ours runs while we wait, so no pass can start inside the wait.
  if (!SendMessageTimeoutW(ToHwnd(window), WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kForceAnswerMs, &result))
    return false;
  UniqueWindow carrier(CreateWindowExW(0, L"#32770", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
  if (!carrier) return true;  // tried: the window stays, and the next pass finds it again
  SetParent(ToHwnd(window), carrier.Get());
  // Destroying the carrier takes the re-parented window down with it.
  return true;
}

namespace {

// Pings stay noted while they wait for their answer; windows gone meanwhile are dropped
// once there are more than a handful.
constexpr std::size_t kPingsKept = 64;

void CALLBACK NotePingAnswer(HWND hwnd, UINT, ULONG_PTR owner, LRESULT) {
  reinterpret_cast<Win32Windows*>(owner)->NoteAnswer(ToHandle(hwnd));
}

}  // namespace

// SendMessageCallbackW returns at once; the system calls back on this thread when the
// window's thread has handled the message. A thread that hangs never does, and a second
// ping is not queued behind the first.
void Win32Windows::Ping(WindowHandle window) {
  const auto [entry, fresh] = m_pings.try_emplace(window, false);
  if (!fresh && !entry->second) return;
  entry->second = false;
  if (!SendMessageCallbackW(ToHwnd(window), WM_NULL, 0, 0, NotePingAnswer, reinterpret_cast<ULONG_PTR>(this)))
    m_pings.erase(window);
  if (m_pings.size() > kPingsKept) std::erase_if(m_pings, [](const auto& ping) { return !IsWindow(ToHwnd(ping.first)); });
}

bool Win32Windows::Answered(WindowHandle window) {
  const auto entry = m_pings.find(window);
  if (entry == m_pings.end() || !entry->second) return false;
  m_pings.erase(entry);
  return true;
}

void Win32Windows::NoteAnswer(WindowHandle window) {
  const auto entry = m_pings.find(window);
  if (entry != m_pings.end()) entry->second = true;
}

void Win32Windows::Activate(WindowHandle window) {
  const HWND hwnd = ToHwnd(window);
  ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace vantrel::win32
