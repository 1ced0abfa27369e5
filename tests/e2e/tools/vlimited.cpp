// vlimited: runs a program as a standard start under UAC runs it: with the user's limited
// token, not elevated (Wine starts every program with the full administrator token, whose
// linked token is the limited one). The program is kept in a job that ends it when this
// process ends, so ending vlimited ends the program, as ending the program itself would.
//
//   vlimited PROGRAM [ARGUMENTS...]
//
// Exit code: the program's own, once it has ended; 2 when it could not be started that way
// (its reason on stderr).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "vlimited: %s failed (%lu)\n", what, GetLastError());
  return 2;
}

// Quoted as the C runtime splits a command line: backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const wchar_t* argument) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t* c = argument; *c != 0; ++c) {
    if (*c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(*c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += *c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vlimited PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own)) return Fail("OpenProcessToken");
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  if (!GetTokenInformation(own, TokenElevationType, &type, sizeof type, &size)) return Fail("TokenElevationType");
  if (type != TokenElevationTypeFull) {
    std::fprintf(stderr, "vlimited: this process is not elevated (type %d): no limited token to give\n",
                 static_cast<int>(type));
    return 2;
  }
  TOKEN_LINKED_TOKEN linked{};
  if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size)) return Fail("TokenLinkedToken");
  HANDLE primary = nullptr;
  if (!DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary))
    return Fail("DuplicateTokenEx");

  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return Fail("CreateJobObjectW");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return Fail("SetInformationJobObject");

  std::wstring line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += L' ';
    AppendQuoted(line, argv[i]);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job: nothing it starts escapes it.
  if (!CreateProcessAsUserW(primary, nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                            nullptr, &startup, &process))
    return Fail("CreateProcessAsUserW");
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    TerminateProcess(process.hProcess, 2);
    return Fail("AssignProcessToJobObject");
  }
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
