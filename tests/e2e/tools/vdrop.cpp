// vdrop: drops files on a window the way the shell's drag and drop ends, for a test bed
// whose X display cannot be made to drag a file in from outside:
//   vdrop.exe HWND PATH [PATH ...]   (HWND as 0x1004c or decimal)
// The shell hands the target a DROPFILES block in fixed global memory, whose handle is
// its address; this puts the same block into the target process and posts WM_DROPFILES
// with its address. Prints {"posted":true} or {"error":"..."}; exit code 0 on success.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int Fail(const char* what) {
  std::printf("{\"error\":\"%s (%lu)\"}\n", what, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::printf("{\"error\":\"usage: vdrop HWND PATH...\"}\n");
    return 2;
  }
  const HWND target = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoull(argv[1], nullptr, 0)));
  if (!IsWindow(target)) return Fail("no such window");

  // DROPFILES, then each path with its NUL, then one more NUL.
  std::vector<unsigned char> block(sizeof(DROPFILES));
  auto* header = reinterpret_cast<DROPFILES*>(block.data());
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  for (int i = 2; i < argc; ++i) {
    const std::wstring path = argv[i];
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.c_str());
    block.insert(block.end(), bytes, bytes + (path.size() + 1) * sizeof(wchar_t));
  }
  block.insert(block.end(), sizeof(wchar_t), 0);

  DWORD processId = 0;
  GetWindowThreadProcessId(target, &processId);
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) return Fail("cannot open the window's process");
  void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) {
    CloseHandle(process);
    return Fail("cannot allocate in the window's process");
  }
  SIZE_T written = 0;
  const bool copied = WriteProcessMemory(process, remote, block.data(), block.size(), &written) && written == block.size();
  CloseHandle(process);
  if (!copied) return Fail("cannot write into the window's process");
  if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0)) return Fail("cannot post");
  std::printf("{\"posted\":true}\n");
  return 0;
}
