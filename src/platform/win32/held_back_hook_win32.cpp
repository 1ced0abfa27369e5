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
  Publish();
  SetTimer(m_receiver.Get(), kPublishTimer, kPublishPeriodMs, nullptr);

  m_library.Reset(LoadLibraryExW(LibraryBesideProgram().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!m_library) return;
  const auto procedure =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(m_library.Get(), kHookProcedure)));
  if (procedure) m_hook.Reset(SetWindowsHookExW(WH_CBT, procedure, m_library.Get(), 0));
}

HeldBackHook::~HeldBackHook() {
  m_hook.Reset();
  Empty();  // programs that keep the block mapped hold nothing back from now on
  if (m_receiver) KillTimer(m_receiver.Get(), kPublishTimer);
}

void HeldBackHook::Empty() {
  if (m_view) StoreHeldBackTable(static_cast<std::uint8_t*>(m_view.Get()), kHeldBackBlockSize, 0, 0, {}, 0);
}

void HeldBackHook::Publish() {
  if (!m_view || !m_receiver) return;
  std::vector<std::uint8_t> entries;
  std::size_t count = 0;
  try {
    std::optional<std::vector<HeldBackRule>> rules = m_rules();
    if (!rules && m_everPublished) return;  // unchanged: the idle tick costs a comparison
    if (rules) entries = EncodeHeldBackEntries(*rules, kHeldBackBlockSize - kHeldBackHeaderSize, &count);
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
