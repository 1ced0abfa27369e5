// The hook library: loaded by the system into every program of the desktop that creates a
// window while the program's WH_CBT hook is set. It runs in other people's programs, so it
// does as little as it can: for a top-level window about to be activated as it is first
// shown, it reads the program's published rules and, when one names the window, hides it
// before it is drawn and tells the program, which then closes or hides it by its own path
// (guard, order of rules, force-close, one log line and one count). It never allocates in
// the hook, never waits, never throws, and does nothing when the rules are absent, in the
// program's own process and in the protected processes.
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "platform/held_back_table.h"
#include "platform/protected_processes.h"
#include "platform/win32/cbt_hook/hook_names.h"

namespace {

using vantrel::win32::kHeldBackBlockName;
using vantrel::win32::kHeldBackBlockSize;

void* volatile g_view = nullptr;  // the rules, read-only: the block of the program's latest start
volatile LONG g_protected = -1;   // whether this process is one no rule may touch; -1 not known yet
volatile LONG g_message = 0;      // the registered message, once known
volatile LONG g_remaps = 0;       // blocks mapped since the library was loaded
// A block replaced by a later one stays mapped (another thread of the process may be
// reading it this moment), so the number of blocks mapped in one process is bounded.
constexpr LONG kMostBlocks = 8;

// By the executable's name alone, ASCII letter case ignored: sparing a look-alike is
// harmless here, the program's own passes still reach it.
bool ComputeProtected() noexcept {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return true;  // unknown: leave it alone
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i)
    if (path[i] == L'\\' || path[i] == L'/') start = i + 1;
  char name[64];
  std::size_t n = 0;
  for (std::size_t i = start; i < length; ++i) {
    const wchar_t c = path[i];
    if (c >= 0x80 || n + 1 >= sizeof name) return false;  // every protected name is short ASCII
    name[n++] = static_cast<char>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
  }
  const std::string_view folded(name, n);
  for (std::string_view protectedName : vantrel::ProtectedProcessNames())
    if (protectedName == folded) return true;
  return false;
}

bool ProcessIsProtected() noexcept {
  LONG known = g_protected;
  if (known < 0) {
    known = ComputeProtected() ? 1 : 0;
    InterlockedExchange(&g_protected, known);
  }
  return known == 1;
}

// Whether every page of the view can be read: a block someone else made with only its
// first page committed must not fault the program the hook runs in.
bool WhollyCommitted(const void* view, std::size_t size) noexcept {
  return vantrel::WhollyReadable(
      reinterpret_cast<std::uintptr_t>(view), size, [](std::uintptr_t address, vantrel::MemoryRegion* region) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0) return false;
        region->base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
        region->size = info.RegionSize;
        region->committed = info.State == MEM_COMMIT;
        region->readable = (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0 &&
                           (info.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY)) != 0;
        return true;
      });
}

// A block its program still stands behind: of our layout, not given up, and its receiver
// a window of the program that wrote it (a program ended without taking its hook down,
// as a killed one under Wine can, leaves a block nobody will act on).
bool Live(const vantrel::HeldBackHeader& header) noexcept {
  if (header.generation == 0) return false;
  const HWND receiver = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(header.receiver));
  DWORD receiverProcess = 0;
  return IsWindow(receiver) && GetWindowThreadProcessId(receiver, &receiverProcess) != 0 &&
         receiverProcess == header.ownerProcessId;
}

// The block of the program's latest start. The one mapped before is kept while it is live;
// once it is not (cleared and ticked again, the program restarted), the name is opened
// again, so a program that kept the library across those reads the rules of now.
const std::uint8_t* Rules() noexcept {
  void* const current = g_view;
  std::uint32_t currentGeneration = 0;
  if (current != nullptr) {
    const std::optional<vantrel::HeldBackHeader> header =
        vantrel::ReadHeldBackHeader(static_cast<const std::uint8_t*>(current), kHeldBackBlockSize);
    if (header && Live(*header)) return static_cast<const std::uint8_t*>(current);
    if (header) currentGeneration = header->generation;
  }
  if (g_remaps >= kMostBlocks) return nullptr;
  HANDLE block = OpenFileMappingW(FILE_MAP_READ, FALSE, kHeldBackBlockName);
  if (block == nullptr) return nullptr;
  void* view = MapViewOfFile(block, FILE_MAP_READ, 0, 0, kHeldBackBlockSize);
  CloseHandle(block);  // the view keeps the block
  if (view == nullptr) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(view);
  std::optional<vantrel::HeldBackHeader> header;
  if (WhollyCommitted(view, kHeldBackBlockSize)) header = vantrel::ReadHeldBackHeader(bytes, kHeldBackBlockSize);
  // The same block again, or one no better: the view goes, nothing was shared yet.
  if (!header || !Live(*header) || (current != nullptr && header->generation == currentGeneration)) {
    UnmapViewOfFile(view);
    return nullptr;
  }
  if (InterlockedCompareExchangePointer(const_cast<void**>(&g_view), view, current) != current) {
    UnmapViewOfFile(view);  // another thread of the process mapped one first
    return static_cast<const std::uint8_t*>(g_view);
  }
  InterlockedIncrement(&g_remaps);
  return bytes;
}

// As the program folds names: CharLowerBuffW, surrogates kept exactly as they were.
// `scratch` holds at least `length` units.
std::size_t Fold(char16_t* text, int length, char16_t* scratch) noexcept {
  if (length <= 0) return 0;
  for (int i = 0; i < length; ++i) scratch[i] = text[i];
  CharLowerBuffW(reinterpret_cast<wchar_t*>(text), static_cast<DWORD>(length));
  for (int i = 0; i < length; ++i)
    if (scratch[i] >= 0xD800 && scratch[i] <= 0xDFFF) text[i] = scratch[i];
  return static_cast<std::size_t>(length);
}

bool HoldBack(HWND window) noexcept {
  if (window == nullptr || ProcessIsProtected()) return false;
  // Given back by the user, or by the program when no rule took it: never held again.
  if (GetPropW(window, vantrel::win32::kGivenBackMark) != nullptr) return false;
  const std::uint8_t* rules = Rules();
  if (rules == nullptr) return false;
  const std::optional<vantrel::HeldBackHeader> header = vantrel::ReadHeldBackHeader(rules, kHeldBackBlockSize);
  if (!header || header->entryCount == 0 || header->ownerProcessId == GetCurrentProcessId()) return false;
  // The class first: for a window whose class is in no rule, that is all the hook asks.
  char16_t className[258];
  const int classLength = GetClassNameW(window, reinterpret_cast<wchar_t*>(className), 258);
  if (classLength <= 0 || classLength > 256) return false;
  char16_t scratch[vantrel::kHeldBackMaxText + 2];
  const std::size_t foldedClassLength = Fold(className, classLength, scratch);
  if (!vantrel::HeldBackTableNamesClass(rules, kHeldBackBlockSize, *header, className, foldedClassLength))
    return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != GetCurrentProcessId() || GetAncestor(window, GA_PARENT) != GetDesktopWindow()) return false;

  char16_t title[vantrel::kHeldBackMaxText + 2];
  const int titleLength =
      InternalGetWindowText(window, reinterpret_cast<wchar_t*>(title), static_cast<int>(vantrel::kHeldBackMaxText + 2));
  if (titleLength < 0 || titleLength > static_cast<int>(vantrel::kHeldBackMaxText)) return false;
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return false;

  vantrel::HeldBackWindow seen;
  seen.className = className;
  seen.classLength = foldedClassLength;
  seen.title = title;
  seen.titleLength = Fold(title, titleLength, scratch);
  seen.width = rect.right - rect.left;
  seen.height = rect.bottom - rect.top;
  vantrel::HeldBackHeader current;
  if (!vantrel::HeldBackBlockMatches(rules, kHeldBackBlockSize, seen, &current)) return false;
  // Only while the program that published the rules is there to act on the window.
  if (!Live(current)) return false;
  const HWND receiver = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(current.receiver));

  LONG message = g_message;
  if (message == 0) {
    message = static_cast<LONG>(RegisterWindowMessageW(vantrel::win32::kHeldBackMessage));
    InterlockedExchange(&g_message, message);
  }
  if (message == 0) return false;
  // Marked and told before it is hidden: a message that cannot be posted (the program is
  // ending) leaves the window as it was.
  SetPropW(window, vantrel::win32::kHeldBackMark, reinterpret_cast<HANDLE>(1));
  if (!PostMessageW(receiver, static_cast<UINT>(message), reinterpret_cast<WPARAM>(window), 0)) {
    RemovePropW(window, vantrel::win32::kHeldBackMark);
    return false;
  }
  ShowWindow(window, SW_HIDE);
  // The program may have emptied its table (its setting cleared, or it is ending) while we
  // hid the window: it gives back the windows it finds marked after that, and this one it
  // may have missed, so it is shown again here.
  const std::optional<vantrel::HeldBackHeader> after = vantrel::ReadHeldBackHeader(rules, kHeldBackBlockSize);
  if (!after || after->entryCount == 0 || after->generation != current.generation) {
    if (RemovePropW(window, vantrel::win32::kHeldBackMark) != nullptr) ShowWindow(window, SW_SHOWNA);
    return false;
  }
  return true;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK VantrelCbtProc(int code, WPARAM wParam, LPARAM lParam) {
  // Activation is the first moment a window created visible can be hidden before it is
  // drawn: the system ignores a hook's changes to the creation's style and place.
  const bool held = code == HCBT_ACTIVATE && HoldBack(reinterpret_cast<HWND>(wParam));
  const LRESULT next = CallNextHookEx(nullptr, code, wParam, lParam);
  return held ? 1 : next;  // held back: not activated either
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  // Unloaded while the process goes on (the hook removed): give the view back. At the
  // process's end the system takes everything back anyway.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr && g_view != nullptr) UnmapViewOfFile(g_view);
  return TRUE;
}
