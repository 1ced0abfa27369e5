// vstat: what another process costs, read from outside, as one JSON line per process id:
// processor time (kernel and user), private bytes and working set, GDI and USER objects,
// kernel handles, and the windows its threads own (top-level and descendants).
//
//   vstat PID [PID...]
//
// Where Windows and Wine differ (Wine 8 answers GetGuiResources with 0 and
// GetProcessHandleCount with 0, and leaves PrivateUsage empty), each figure says where
// it came from:
//  - "gdi_source": "GetGuiResources", else "handle_table": the GDI handle table the
//    process shares at PEB.GdiSharedHandleTable, whose used entries are its GDI objects
//    (stock objects included; Wine's icons hold two bitmaps each, so icons count there);
//  - "user": GetGuiResources, or -1 when not available: then "windows" is the USER
//    objects that can still be counted from outside;
//  - "handles_source": "GetProcessHandleCount", else "system_handles": the handles the
//    system-wide handle list gives the process;
//  - "private_bytes": PrivateUsage, else PagefileUsage (the same figure on Windows;
//    the resident anonymous memory under Wine).
// Exit code: 0 when every process was read, 1 otherwise.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct WindowCount {
  DWORD pid = 0;
  long long topLevel = 0;
  long long all = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM param) {
  ++reinterpret_cast<WindowCount*>(param)->all;
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND h, LPARAM param) {
  auto* count = reinterpret_cast<WindowCount*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != count->pid) return TRUE;
  ++count->topLevel;
  ++count->all;
  EnumChildWindows(h, CountChild, param);
  return TRUE;
}

// The layout both Windows (GDICELL) and Wine (GDI_HANDLE_ENTRY) give the 64-bit table:
// a used entry has a non-zero type.
struct GdiTableEntry {
  unsigned long long object;
  unsigned int owner;
  unsigned short unique;
  unsigned char type;
  unsigned char flags;
  unsigned long long user;
};
static_assert(sizeof(GdiTableEntry) == 24);
constexpr size_t kGdiTableEntries = 0x10000;
constexpr size_t kPebGdiTableOffset = 0xF8;  // PEB64.GdiSharedHandleTable

using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
using QuerySystem = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);

template <typename F>
F Ntdll(const char* name) {
  // Through void*: GCC warns on a direct cast between unrelated function pointer types.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Used entries of the process's GDI handle table, or -1 when it cannot be read.
long long GdiTableCount(HANDLE process, DWORD pid) {
  auto query = Ntdll<QueryProcess>("NtQueryInformationProcess");
  PROCESS_BASIC_INFORMATION basic{};
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return -1;
  unsigned long long table = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kPebGdiTableOffset, &table,
                         sizeof table, &read) || !table)
    return -1;
  std::vector<GdiTableEntry> entries(kGdiTableEntries);
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                         entries.size() * sizeof(GdiTableEntry), &read))
    return -1;
  long long used = 0;
  for (const GdiTableEntry& e : entries) {
    // Windows shares one table among all processes: keep the entries of this one.
    const unsigned owner = e.owner & 0xFFFF;
    if (e.type != 0 && (owner == 0 || owner == (pid & 0xFFFF))) ++used;
  }
  return used;
}

struct SystemHandle {
  ULONG processId;
  BYTE objectType;
  BYTE flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};

// The process's entries in the system-wide handle list, or -1.
long long SystemHandleCount(DWORD pid) {
  auto query = Ntdll<QuerySystem>("NtQuerySystemInformation");
  if (!query) return -1;
  constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
  std::vector<unsigned char> buffer(1 << 20);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
      buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status != 0) return -1;
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    const auto* handles = reinterpret_cast<const SystemHandle*>(buffer.data() + sizeof(ULONG_PTR));
    long long own = 0;
    for (ULONG i = 0; i < count; ++i)
      if (handles[i].processId == pid) ++own;
    return own;
  }
  return -1;
}

unsigned long long Ticks(const FILETIME& t) {
  return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

bool Report(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) {
    std::printf("{\"pid\":%lu,\"error\":\"OpenProcess failed (%lu)\"}\n", pid, GetLastError());
    return false;
  }
  FILETIME created{}, exited{}, kernel{}, user{};
  GetProcessTimes(process, &created, &exited, &kernel, &user);

  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);

  const DWORD gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
  const DWORD userObjects = GetGuiResources(process, GR_USEROBJECTS);
  // A process always holds some GDI objects (the stock ones at least): 0 means the call
  // is not implemented, not an empty process.
  const bool guiResources = gdiObjects != 0 || userObjects != 0;
  const long long gdi = guiResources ? static_cast<long long>(gdiObjects) : GdiTableCount(process, pid);

  DWORD handleCount = 0;
  const bool ownCount = GetProcessHandleCount(process, &handleCount) && handleCount != 0;
  CloseHandle(process);
  const long long handles = ownCount ? static_cast<long long>(handleCount) : SystemHandleCount(pid);

  WindowCount windows{pid};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));

  const unsigned long long privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
  std::printf(
      "{\"pid\":%lu,\"kernel_ms\":%.3f,\"user_ms\":%.3f,\"cpu_ms\":%.3f,\"private_bytes\":%llu,"
      "\"working_set\":%llu,\"peak_working_set\":%llu,\"gdi\":%lld,\"gdi_source\":\"%s\",\"user\":%lld,"
      "\"handles\":%lld,\"handles_source\":\"%s\",\"windows\":%lld,\"top_level_windows\":%lld}\n",
      pid, Ticks(kernel) / 1e4, Ticks(user) / 1e4, (Ticks(kernel) + Ticks(user)) / 1e4, privateBytes,
      static_cast<unsigned long long>(memory.WorkingSetSize), static_cast<unsigned long long>(memory.PeakWorkingSetSize),
      gdi, guiResources ? "GetGuiResources" : "handle_table", guiResources ? static_cast<long long>(userObjects) : -1LL,
      handles, ownCount ? "GetProcessHandleCount" : "system_handles", windows.all, windows.topLevel);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vstat PID [PID...]\n");
    return 2;
  }
  bool all = true;
  for (int i = 1; i < argc; ++i) {
    wchar_t* end = nullptr;
    const unsigned long pid = std::wcstoul(argv[i], &end, 0);
    if (!end || *end || pid == 0) {
      std::fprintf(stderr, "vstat: not a process id: %ls\n", argv[i]);
      return 2;
    }
    all = Report(static_cast<DWORD>(pid)) && all;
  }
  std::fflush(stdout);
  return all ? 0 : 1;
}
