#include "platform/win32/held_back_hook_win32.h"

#include <sddl.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/cbt_hook/hook_names.h"
#include "platform/win32/program_folder_trust.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kReceiverClass[] = L"VantrelHeldBackReceiver";
constexpr UINT_PTR kPublishTimer = 1;
constexpr UINT kPublishPeriodMs = 1000;

// The user this program runs as, as an SDDL SID text; empty when it cannot be read.
std::wstring UserSidText() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  UniqueKernelHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<std::uint8_t> buffer(size);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

// Ours alone: owned by the user (not by the Administrators group an elevated start would
// give it), and nobody, the owner included, may open it to write or change who may: the
// one handle that writes is the one the creation gave us. Everyone may read it, down to
// low integrity (the programs the hook runs in).
struct BlockSecurity {
  BlockSecurity() {
    const std::wstring sid = UserSidText();
    if (sid.empty()) return;
    const std::wstring sddl = L"O:" + sid + L"D:P(A;;GR;;;OW)(A;;GR;;;WD)S:(ML;;NW;;;LW)";
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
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

// Windows the hook hid whose decision has not come (their message still queued, or posted
// as the program ends) are shown again: nothing stays hidden with nobody to decide.
BOOL CALLBACK GiveBackIfWaiting(HWND window, LPARAM) {
  if (GetPropW(window, kHeldBackMark) == nullptr) return TRUE;
  RemovePropW(window, kHeldBackMark);
  SetPropW(window, kGivenBackMark, reinterpret_cast<HANDLE>(1));
  ShowWindowAsync(window, SW_SHOWNA);
  return TRUE;
}

// By its full path beside the program, its own imports from that folder and System32
// alone: no other folder on the search path (the current one, PATH) can slip in a library
// of the same name. Whether this process may load it at all is decided before
// (HookLibraryMayLoad). A Windows 7 without the update that knows these flags refuses
// them; there the imports (kernel32, user32, msvcrt) are known system libraries, which
// come from System32 whatever the search path.
UniqueModule LoadHookLibrary() {
  const std::wstring folder = ProgramFolder();
  if (folder.empty()) return UniqueModule();  // never a bare name, which the search path would resolve
  const std::wstring path = folder + kHookLibraryFile;
  constexpr DWORD kBesideAndSystemOnly = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  if (HMODULE library = LoadLibraryExW(path.c_str(), nullptr, kBesideAndSystemOnly)) return UniqueModule(library);
  if (GetLastError() != ERROR_INVALID_PARAMETER) return UniqueModule();
  return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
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

HeldBackHook::HeldBackHook(RulesSource rules, OnHeldBack onHeldBack)
    : m_rules(std::move(rules)), m_onHeldBack(std::move(onHeldBack)) {
  m_message = RegisterWindowMessageW(kHeldBackMessage);
  if (m_message == 0) return;
  MakeBlock();
  if (!Register({.name = kReceiverClass})) return;
  if (CreateBound(0, kReceiverClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE) == nullptr) return;
  // Only our own messages: the hook posts from other programs, whatever their level.
  ChangeWindowMessageFilterEx(m_hwnd, m_message, MSGFLT_ALLOW, nullptr);
  SetTimer(m_hwnd, kPublishTimer, kPublishPeriodMs, nullptr);

  m_library = LoadHookLibrary();
  if (!m_library) return;
  m_procedure = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(m_library.Get(), kHookProcedure)));
}

// Made by us or not at all: a block of that name that existed before is someone else's,
// whose table would choose what the hook hides in every program of the desktop.
bool HeldBackHook::MakeBlock() {
  m_blockTaken = false;
  BlockSecurity security;
  if (security.Get() == nullptr) return false;  // never with a default, wider access
  HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, security.Get(), PAGE_READWRITE, 0,
                                    static_cast<DWORD>(kHeldBackBlockSize), kHeldBackBlockName);
  const DWORD error = GetLastError();
  if (block == nullptr) {
    m_blockTaken = error == ERROR_ACCESS_DENIED;  // a block we may not even open is not ours either
    return false;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(block);
    m_blockTaken = true;
    return false;
  }
  m_block.Reset(block);
  m_view.Reset(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, kHeldBackBlockSize));
  if (!m_view) {
    m_block.Reset();
    return false;
  }
  // Never 0 (a block given up) and unlike the last block of a program started before.
  m_generation = static_cast<std::uint32_t>(GetTickCount64() ^ (std::uint64_t{GetCurrentProcessId()} << 12)) | 1u;
  Empty(m_generation);
  return true;
}

HoldBackOutcome HeldBackHook::Start() {
  if (m_hookSet) return HoldBackOutcome::kDone;
  if (!m_view && !MakeBlock()) return m_blockTaken ? HoldBackOutcome::kBlockTaken : HoldBackOutcome::kNotSet;
  if (m_hwnd == nullptr || m_procedure == nullptr) return HoldBackOutcome::kNotSet;
  m_started = true;
  m_everPublished = false;  // the table as it is now, whatever was published before
  Publish();
  SetHookOnItsThread();
  if (!m_hookSet) Stop();
  return m_hookSet ? HoldBackOutcome::kDone : HoldBackOutcome::kNotSet;
}

// The hook down first, then the table emptied: programs that keep the block mapped hold
// nothing back from now on. A hook call under way when the table went shows its window
// again itself; what it hid before is given back here. The block stays this program's for
// the next start.
void HeldBackHook::Stop() {
  EndHookThread();
  m_started = false;
  if (!m_view) return;
  Empty(m_generation);
  EnumWindows(GiveBackIfWaiting, 0);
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

// The block is given up (generation 0): a hook left loaded in another program looks for a
// block of a later start instead of reading this one.
HeldBackHook::~HeldBackHook() {
  Stop();
  Empty(0);
  if (m_hwnd != nullptr) {
    KillTimer(m_hwnd, kPublishTimer);
    DestroyWindow(m_hwnd);
  }
}

void HeldBackHook::Empty(std::uint32_t generation) {
  if (!m_view) return;
  StoreHeldBackTable(static_cast<std::uint8_t*>(m_view.Get()), kHeldBackBlockSize, GetCurrentProcessId(),
                     reinterpret_cast<std::uintptr_t>(m_hwnd), generation, {}, 0);
}

void HeldBackHook::Publish() {
  if (!m_view || m_hwnd == nullptr || !m_started) return;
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
                     reinterpret_cast<std::uintptr_t>(m_hwnd), m_generation, entries,
                     static_cast<std::uint32_t>(count));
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
  // Decided either way: a second message naming the window finds no mark.
  RemovePropW(window, kHeldBackMark);
  if (taken) return;
  // Given back as it was about to be: shown and activated, the window the user clicked or
  // restored takes the keyboard. The mark keeps the hook from holding it back again at
  // this activation and every later one.
  SetPropW(window, kGivenBackMark, reinterpret_cast<HANDLE>(1));
  ShowWindowAsync(window, SW_SHOW);
}

LRESULT HeldBackHook::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPublishTimer) {
    Publish();
    return 0;
  }
  if (message == m_message && m_message != 0) {
    HeldBack(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  return Default(message, wParam, lParam);
}

}  // namespace vantrel::win32
