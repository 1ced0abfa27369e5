#include "platform/win32/held_back_hook_win32.h"

#include <sddl.h>

#include <string>

#include "platform/win32/cbt_hook/hook_names.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kReceiverClass[] = L"VantrelHeldBackReceiver";
constexpr UINT_PTR kPublishTimer = 1;
constexpr UINT kPublishPeriodMs = 1000;

// Everyone may read the block, at any integrity level; only its owner may write it.
struct BlockSecurity {
  BlockSecurity() {
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;OW)(A;;GR;;;WD)S:(ML;;NW;;;LW)",
                                                             SDDL_REVISION_1, &descriptor, nullptr))
      attributes = {sizeof attributes, descriptor, FALSE};
  }
  ~BlockSecurity() {
    if (descriptor) LocalFree(descriptor);
  }
  BlockSecurity(const BlockSecurity&) = delete;
  BlockSecurity& operator=(const BlockSecurity&) = delete;
  SECURITY_ATTRIBUTES* Get() { return descriptor ? &attributes : nullptr; }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{};
};

std::wstring LibraryBesideProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return path + kHookLibraryFile;
}

// What the hook's thread is started with; the starter waits for `ready` and reads `set`.
struct HookThreadStart {
  HOOKPROC procedure;
  HMODULE library;
  HANDLE ready;
  bool set = false;
};

DWORD WINAPI HookThreadMain(void* parameter) {
  auto* start = static_cast<HookThreadStart*>(parameter);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before its quit is posted
  const HHOOK hook = SetWindowsHookExW(WH_CBT, start->procedure, start->library, 0);
  start->set = hook != nullptr;
  SetEvent(start->ready);  // `start` is the starter's again from here on
  if (hook == nullptr) return 0;
  // Waiting is all this thread does: the calls the system makes to the hook in this thread
  // are served while it waits.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
  }
  UnhookWindowsHookEx(hook);
  return 0;
}

}  // namespace

HeldBackHook::HeldBackHook(HINSTANCE instance, RulesSource rules, OnHeldBack onHeldBack)
    : m_rules(std::move(rules)), m_onHeldBack(std::move(onHeldBack)) {
  m_message = RegisterWindowMessageW(kHeldBackMessage);
  if (m_message == 0) return;
  BlockSecurity security;
  m_block.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, security.Get(), PAGE_READWRITE, 0,
                                   static_cast<DWORD>(kHeldBackBlockSize), kHeldBackBlockName));
  if (!m_block) return;
  m_view.Reset(MapViewOfFile(m_block.Get(), FILE_MAP_WRITE, 0, 0, kHeldBackBlockSize));
  if (!m_view) return;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ReceiverProc;
  wc.hInstance = instance;
  wc.lpszClassName = kReceiverClass;
  RegisterClassExW(&wc);  // fails harmlessly when already registered
  m_receiver.Reset(CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
  if (!m_receiver) return;
  // Only our own messages: the hook posts from other programs, whatever their level.
  ChangeWindowMessageFilterEx(m_receiver.Get(), m_message, MSGFLT_ALLOW, nullptr);
  SetTimer(m_receiver.Get(), kPublishTimer, kPublishPeriodMs, nullptr);

  m_library.Reset(LoadLibraryExW(LibraryBesideProgram().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!m_library) return;
  m_procedure = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(m_library.Get(), kHookProcedure)));
}

bool HeldBackHook::Start() {
  if (m_hookSet) return true;
  if (!m_view || !m_receiver || m_procedure == nullptr) return false;
  m_started = true;
  m_everPublished = false;  // the table as it is now, whatever was published before
  Publish();
  SetHookOnItsThread();
  if (!m_hookSet) Stop();
  return m_hookSet;
}

// The hook down first, then the table emptied: programs that keep the block mapped hold
// nothing back from now on. The block stays this program's for the next start.
void HeldBackHook::Stop() {
  EndHookThread();
  m_started = false;
  Empty();
}

// The system calls a global hook in the thread that set it for every program the library
// cannot enter (on 64-bit Windows, those of the other bitness), and that program waits for
// the call. The GUI thread may be busy with a pass, a save or a dialog; a thread that only
// waits for messages answers at once, and the hook does nothing for another process's window.
void HeldBackHook::SetHookOnItsThread() {
  UniqueKernelHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!ready) return;
  HookThreadStart start{m_procedure, m_library.Get(), ready.Get()};
  m_hookThread.Reset(CreateThread(nullptr, 0, HookThreadMain, &start, 0, &m_hookThreadId));
  if (!m_hookThread) return;
  // Setting a hook never waits on another program: the thread answers at once.
  WaitForSingleObject(ready.Get(), INFINITE);
  m_hookSet = start.set;
  if (!m_hookSet) EndHookThread();
}

void HeldBackHook::EndHookThread() {
  if (!m_hookThread) return;
  PostThreadMessageW(m_hookThreadId, WM_QUIT, 0, 0);
  // Bounded: an exit is never held up. A thread that has not ended may still have its hook
  // set, so the library stays loaded; the system takes both down with the process.
  if (WaitForSingleObject(m_hookThread.Get(), 5000) != WAIT_OBJECT_0) m_library.Release();
  m_hookThread.Reset();
  m_hookSet = false;
}

HeldBackHook::~HeldBackHook() {
  Stop();
  if (m_receiver) KillTimer(m_receiver.Get(), kPublishTimer);
}

// Only a table this program published: another copy's is not ours to take away.
void HeldBackHook::Empty() {
  if (!m_view) return;
  auto* block = static_cast<std::uint8_t*>(m_view.Get());
  const std::optional<HeldBackHeader> header = ReadHeldBackHeader(block, kHeldBackBlockSize);
  if (header && header->ownerProcessId != GetCurrentProcessId()) return;
  StoreHeldBackTable(block, kHeldBackBlockSize, 0, 0, {}, 0);
}

void HeldBackHook::Publish() {
  if (!m_view || !m_receiver || !m_started) return;
  std::vector<std::uint8_t> entries;
  std::size_t count = 0;
  try {
    std::optional<std::vector<HeldBackRule>> rules = m_rules();
    if (!rules && m_everPublished) return;  // unchanged: the idle tick costs a comparison
    if (rules) {
      entries = EncodeHeldBackEntries(*rules, kHeldBackBlockSize - kHeldBackHeaderSize, &count);
    } else {
      entries = m_published;  // started again with the rules unchanged: the last table again
      count = m_publishedCount;
    }
  } catch (...) {
    entries.clear();  // nothing held back rather than a stale table
    count = 0;
  }
  if (m_everPublished && entries == m_published && count == m_publishedCount) return;
  m_everPublished = true;
  StoreHeldBackTable(static_cast<std::uint8_t*>(m_view.Get()), kHeldBackBlockSize, GetCurrentProcessId(),
                     reinterpret_cast<std::uintptr_t>(m_receiver.Get()), entries, static_cast<std::uint32_t>(count));
  m_published = std::move(entries);
  m_publishedCount = static_cast<std::uint32_t>(count);
}

void HeldBackHook::HeldBack(HWND window) {
  // Only a window the hook marked: a message posted by anyone else names no such window.
  if (!IsWindow(window) || GetPropW(window, kHeldBackMark) == nullptr) return;
  bool taken = false;
  try {
    taken = m_onHeldBack(window);
  } catch (...) {
  }
  if (!taken) {
    RemovePropW(window, kHeldBackMark);
    ShowWindowAsync(window, SW_SHOWNA);
  }
}

LRESULT CALLBACK HeldBackHook::ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<HeldBackHook*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    if (message == WM_TIMER && wParam == kPublishTimer) {
      self->Publish();
      return 0;
    }
    if (message == self->m_message && message != 0) {
      self->HeldBack(reinterpret_cast<HWND>(wParam));
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace vantrel::win32
