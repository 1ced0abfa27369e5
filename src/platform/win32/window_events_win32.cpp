#include "platform/win32/window_events_win32.h"

namespace vantrel::win32 {

namespace {

// A WinEvent callback carries no context of its own; the one hook of the process is found
// here. Set and cleared only by the hook's owner on the GUI thread.
WindowEventHook* g_hook = nullptr;

bool IsTopLevelWindowEvent(HWND hwnd, LONG object, LONG child) {
  return hwnd != nullptr && object == OBJID_WINDOW && child == CHILDID_SELF &&
         GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow();
}

}  // namespace

WindowEventHook::WindowEventHook(std::function<void(HWND)> onEvent) : m_onEvent(std::move(onEvent)) {
  g_hook = this;
  constexpr DWORD flags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
  // Wine reports another process's creation but not its showing; Windows reports both.
  m_createAndShow = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, Proc, 0, 0, flags);
  m_nameChange = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, Proc, 0, 0, flags);
}

WindowEventHook::~WindowEventHook() {
  if (m_createAndShow != nullptr) UnhookWinEvent(m_createAndShow);
  if (m_nameChange != nullptr) UnhookWinEvent(m_nameChange);
  if (g_hook == this) g_hook = nullptr;
}

void CALLBACK WindowEventHook::Proc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                                   DWORD) noexcept {
  if (event == EVENT_OBJECT_DESTROY || g_hook == nullptr || !IsTopLevelWindowEvent(hwnd, object, child)) return;
  try {
    g_hook->m_onEvent(hwnd);
  } catch (...) {
    // An event is only a hint: the timer pass still comes.
  }
}

}  // namespace vantrel::win32
