// vsquat: makes a named shared-memory block before anyone else and holds it until it is
// ended, with only its first page committed (as a program that means harm could), and
// prints {"made":true} once it holds it.
//   vsquat NAME [BYTES]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const DWORD bytes = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : (1u << 20);
  // Reserved, not committed: reading past the first page faults a reader that trusts it.
  HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0, bytes, argv[1]);
  if (block == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    std::printf("{\"made\":false}\n");
    return 1;
  }
  void* view = MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, bytes);
  if (view != nullptr) VirtualAlloc(view, 4096, MEM_COMMIT, PAGE_READWRITE);
  std::printf("{\"made\":true}\n");
  std::fflush(stdout);
  for (;;) Sleep(1000);
}
