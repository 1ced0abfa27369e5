// vdebug: runs a program under this one as its debugger and says how it went: a program
// being debugged sees every exception first-chance at its debugger, and a library loaded
// into it shows as a load event.
//
//   vdebug PROGRAM [ARGUMENTS...]
//
// Prints one JSON line: the program's exit code, the exceptions it raised (the loader's
// first breakpoint left out) with whether each was a second chance (unhandled), and
// whether the hook library (vantrel_hook.dll) was loaded into it.
// Exit code 0 once the program has ended, 2 when it could not be started.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {

bool IsHookLibrary(HANDLE file) {
  if (file == nullptr) return false;
  wchar_t path[1024];
  const DWORD length = GetFinalPathNameByHandleW(file, path, 1024, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= 1024) return false;
  std::wstring lower(path, length);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower.find(L"vantrel_hook.dll") != std::wstring::npos;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vdebug PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  std::wstring commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += L' ';
    commandLine += L'"';
    commandLine += argv[i];
    commandLine += L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                      nullptr, &startup, &process)) {
    std::fprintf(stderr, "vdebug: CreateProcessW failed (%lu)\n", GetLastError());
    return 2;
  }
  bool firstBreakpoint = true, hookLoaded = false;
  DWORD exitCode = 0;
  std::string exceptions;
  for (;;) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, INFINITE)) break;
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        hookLoaded = hookLoaded || IsHookLibrary(event.u.LoadDll.hFile);
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        if (firstBreakpoint && record.ExceptionCode == EXCEPTION_BREAKPOINT) {
          firstBreakpoint = false;
          break;
        }
        char item[64];
        std::snprintf(item, sizeof item, "%s{\"code\":\"0x%08lx\",\"second_chance\":%s}",
                      exceptions.empty() ? "" : ",", record.ExceptionCode,
                      event.u.Exception.dwFirstChance ? "false" : "true");
        exceptions += item;
        status = DBG_EXCEPTION_NOT_HANDLED;  // the program's own handlers decide, as without us
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        exitCode = event.u.ExitProcess.dwExitCode;
        break;
      default:
        break;
    }
    const bool ended = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    if (ended) break;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("{\"exit_code\":%lu,\"exceptions\":[%s],\"hook_loaded\":%s}\n", exitCode, exceptions.c_str(),
              hookLoaded ? "true" : "false");
  return 0;
}
