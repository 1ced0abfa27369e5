// vwait: a process that does nothing but wait until it is ended. Tests copy it under
// any executable name to stand for a program whose process should be found or ended.
//
//   vwait.exe [--window TITLE] [--spawn COMMAND_LINE]...
//
// --window shows a top-level window of class "VWaitWindow" with that title, so the
// process can be captured by dragging onto it; each --spawn starts a process from that
// command line (its own --spawn arguments included, quoted as one argument), which makes
// it a child of this one: a program with children and grandchildren.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void ShowWindowTitled(HINSTANCE instance, const std::wstring& title) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProcedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VWaitWindow";
  RegisterClassExW(&wc);
  const HWND window = CreateWindowExW(0, L"VWaitWindow", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 420,
                                      400, 300, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
}

void Spawn(const std::wstring& commandLine) {
  std::wstring line = commandLine;  // CreateProcessW may write into it
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; argv != nullptr && i < count; ++i) args.emplace_back(argv[i]);
  if (argv != nullptr) LocalFree(argv);
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == L"--window") ShowWindowTitled(instance, args[++i]);
    else if (args[i] == L"--spawn") Spawn(args[++i]);
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
