#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include "platform/process_names.h"
#include "platform/win32/desktop_ports.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wow64_paths.h"

namespace vantrel::win32 {

namespace {

// When the process started, as GetProcessTimes gives it; 0 when it cannot be opened.
std::uint64_t CreationTimeOf(std::uint32_t processId) {
  const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!process || !GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

std::vector<ProcessEntry> ToolHelpSnapshot() {
  std::vector<ProcessEntry> entries;
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return entries;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
    entries.push_back({entry.th32ProcessID, Narrow(entry.szExeFile), CreationTimeOf(entry.th32ProcessID),
                       entry.th32ParentProcessID});
  return entries;
}

namespace {

// The leading fields of SYSTEM_PROCESS_INFORMATION, laid out as on 32 and 64 bits.
struct SystemProcessRecord {
  ULONG nextEntryOffset;
  ULONG numberOfThreads;
  LARGE_INTEGER workingSetPrivateSize;
  ULONG hardFaultCount;
  ULONG numberOfThreadsHighWatermark;
  ULONGLONG cycleTime;
  LARGE_INTEGER createTime;
  LARGE_INTEGER userTime;
  LARGE_INTEGER kernelTime;
  USHORT imageNameLength;  // bytes
  USHORT imageNameMaximumLength;
  PWSTR imageNameBuffer;
  LONG basePriority;
  HANDLE uniqueProcessId;
  HANDLE inheritedFromUniqueProcessId;  // the parent, as tool-help's th32ParentProcessID
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemProcessInformation = 5;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

QuerySystemInformation SystemQuery() {
  static const auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  return query;
}

}  // namespace

bool SystemCallSnapshot(std::vector<ProcessEntry>& entries, std::vector<unsigned char>& buffer) {
  entries.clear();
  const QuerySystemInformation query = SystemQuery();
  if (query == nullptr) return false;
  if (buffer.size() < 64 * 1024) buffer.resize(64 * 1024);
  for (int tries = 0;; ++tries) {
    ULONG needed = 0;
    const LONG status = query(kSystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch && tries < 8) {
      // Processes may start between the two calls: some room to spare.
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 16 * 1024));
      continue;
    }
    if (status < 0) return false;
    break;
  }
  for (std::size_t offset = 0;;) {
    const auto* record = reinterpret_cast<const SystemProcessRecord*>(buffer.data() + offset);
    const auto id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record->uniqueProcessId));
    // The idle process has no image name; tool-help calls it so.
    std::string name = record->imageNameBuffer != nullptr && record->imageNameLength > 0
                           ? Narrow(std::wstring_view(record->imageNameBuffer, record->imageNameLength / sizeof(wchar_t)))
                           : (id == 0 ? std::string("[System Process]") : std::string());
    const auto parent =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record->inheritedFromUniqueProcessId));
    entries.push_back({id, std::move(name), static_cast<std::uint64_t>(record->createTime.QuadPart), parent});
    if (record->nextEntryOffset == 0) break;
    offset += record->nextEntryOffset;
    if (offset + sizeof(SystemProcessRecord) > buffer.size()) break;
  }
  return true;
}

// One system call for the whole list, with each process's creation time and parent
// (measured under Wine cheaper than tool-help, which makes the same call and copies);
// tool-help, each process's times read on a handle of its own, where the call is missing
// or fails.
std::vector<ProcessEntry> Win32Processes::Snapshot() const {
  std::vector<ProcessEntry> entries;
  if (SystemCallSnapshot(entries, m_buffer)) return entries;
  return ToolHelpSnapshot();
}

// The name and the creation time are checked on the same handle that terminates, so the
// id cannot change hands between the check and the end; the creation time tells apart a
// process of the same name that got the id after the snapshot. The snapshot's time comes
// from the same kernel field (SystemProcessInformation's CreateTime) as GetProcessTimes'.
bool Win32Processes::Terminate(std::uint32_t processId, const std::string& exeName, std::uint64_t creationTime) {
  const UniqueKernelHandle process(
      OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return false;
  if (creationTime != 0) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) return false;
    const std::uint64_t started = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    if (started != creationTime) return false;
  }
  wchar_t path[MAX_PATH * 2] = {};
  DWORD length = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process.Get(), 0, path, &length)) return false;
  const std::string image = Narrow(std::wstring_view(path, length));
  if (!ProcessNamesEqual(FileNameOfPath(image), exeName, false)) return false;
  return TerminateProcess(process.Get(), 0) != FALSE;
}

namespace {

// A 32-bit process cannot list a 64-bit one's modules (ERROR_PARTIAL_COPY); the image
// name it can still read is the full path, System32 and all.
std::string FullImagePathUnderWow64(std::uint32_t processId, DWORD limit) {
  if (!UnderWow64()) return {};
  const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  wchar_t path[MAX_PATH * 2] = {};
  DWORD length = limit;
  if (!QueryFullProcessImageNameW(process.Get(), 0, path, &length)) return {};
  return Narrow(std::wstring_view(path, length));
}

}  // namespace

std::string Win32Processes::FullImagePath(std::uint32_t processId) const {
  const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  wchar_t path[MAX_PATH * 2] = {};
  DWORD length = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process.Get(), 0, path, &length)) return {};
  return Narrow(std::wstring_view(path, length));
}

std::uint64_t Win32Processes::CreationTime(std::uint32_t processId) const { return CreationTimeOf(processId); }

std::string Win32Processes::RawImagePath(std::uint32_t processId) const {
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId));
  if (!snapshot) return FullImagePathUnderWow64(processId, MAX_PATH * 2);
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  if (!Module32FirstW(snapshot.Get(), &module)) return FullImagePathUnderWow64(processId, MAX_PATH * 2);
  return Narrow(module.szExePath);
}

std::string Win32Processes::RawWindowImagePath(WindowHandle window) const {
  DWORD processId = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)), &processId);
  if (processId == 0) return {};
  const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return {};
  HMODULE modules[32];
  DWORD needed = 0;
  if (!EnumProcessModulesEx(process.Get(), modules, sizeof modules, &needed, LIST_MODULES_ALL) || needed == 0)
    return FullImagePathUnderWow64(processId, 256);
  wchar_t path[256] = {};  // paths of at most 255 characters, as rules store them
  const DWORD length = GetModuleFileNameExW(process.Get(), modules[0], path, 256);
  return length > 0 ? Narrow(std::wstring_view(path, length)) : std::string();
}

std::string Win32Processes::SystemDirectory() const {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  std::string result = Narrow(std::wstring_view(folder, length < MAX_PATH ? length : 0));
  if (result.empty() || result.back() != '\\') result += '\\';
  return result;
}

// The system's own Windows folder: the SystemRoot environment variable is whatever the
// program's starter put there, and the protected-process check must not follow it.
std::string Win32Processes::WindowsDirectory() const {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? Narrow(std::wstring_view(folder, length)) : std::string();
}

}  // namespace vantrel::win32
