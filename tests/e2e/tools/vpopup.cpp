// vpopup: opens top-level windows of a given class, title, size and place, so tests have
// pop-ups to find, hide and close. Several windows from one process: separate their
// options with --next. Runs until its last window is gone or the process is ended.
//
//   --class C  --title T  --size WxH  --pos X,Y  --hidden  --ignore-close
//   --style HEX  --exstyle HEX  --owned (owned by the previous window)
//   --child CLASS:ID:TEXT (repeatable; e.g. Edit:100:hello, Button:101:tick)
//   --tray TIP (a notification-area icon owned by the window)
//   --held-back (shown, then left as Vantrel's hook leaves a window it held back whose
//     decision has not come yet: marked "VantrelHeldBack" and hidden)
// Global:
//   --msgbox TEXT [--msgbox-caption C] [--msgbox-type N] [--result-file PATH]
//     shows MessageBoxW after the windows exist and writes its result to PATH.
//   --slow-text MS  answers WM_GETTEXTLENGTH and WM_GETTEXT only after MS milliseconds,
//     as a busy program does (a pop-up still loading its page).
//   --hang-after-show MS  once its windows are shown and drawn, reads no message for MS
//     milliseconds, as a program that has stopped answering (0: for ever).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct ChildSpec {
  std::wstring cls, text;
  int id = 0;
};

struct WindowOptions {
  std::wstring cls = L"VPopupWindow";
  std::wstring title = L"vpopup";
  int x = 100, y = 100, w = 320, h = 200;
  bool hidden = false, ignore_close = false, owned = false, held_back = false;
  DWORD style = WS_OVERLAPPEDWINDOW, exstyle = 0;
  std::vector<ChildSpec> children;
  std::wstring tray_tip;
  bool tray = false;
};

int g_open_windows = 0;
std::vector<HWND> g_ignore_close;
DWORD g_text_delay_ms = 0;

LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      for (HWND ignored : g_ignore_close)
        if (ignored == h) return 0;
      break;
    case WM_DESTROY:
      if (--g_open_windows <= 0) PostQuitMessage(0);
      return 0;
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT:
      Sleep(g_text_delay_ms);
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

ChildSpec ParseChild(const std::wstring& s) {
  ChildSpec c;
  size_t a = s.find(L':');
  size_t b = a == std::wstring::npos ? a : s.find(L':', a + 1);
  c.cls = s.substr(0, a);
  if (a != std::wstring::npos) c.id = static_cast<int>(std::wcstol(s.c_str() + a + 1, nullptr, 0));
  if (b != std::wstring::npos) c.text = s.substr(b + 1);
  return c;
}

void WriteResult(const std::wstring& path, int value) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%d\n", value);
  DWORD written = 0;
  WriteFile(f, buf, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(f);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<WindowOptions> windowOptions(1);
  std::wstring box_text, box_caption = L"vpopup", result_file;
  bool has_box = false;
  bool hang = false;
  DWORD hang_ms = 0;
  UINT box_type = MB_OK;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    WindowOptions& s = windowOptions.back();
    bool more = i + 1 < argc;
    if (a == L"--next") windowOptions.emplace_back();
    else if (a == L"--class" && more) s.cls = argv[++i];
    else if (a == L"--title" && more) s.title = argv[++i];
    else if (a == L"--size" && more) std::swscanf(argv[++i], L"%dx%d", &s.w, &s.h);
    else if (a == L"--pos" && more) std::swscanf(argv[++i], L"%d,%d", &s.x, &s.y);
    else if (a == L"--hidden") s.hidden = true;
    else if (a == L"--ignore-close") s.ignore_close = true;
    else if (a == L"--held-back") s.held_back = true;
    else if (a == L"--owned") s.owned = true;
    else if (a == L"--style" && more) s.style = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 16));
    else if (a == L"--exstyle" && more) s.exstyle = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 16));
    else if (a == L"--child" && more) s.children.push_back(ParseChild(argv[++i]));
    else if (a == L"--tray" && more) { s.tray_tip = argv[++i]; s.tray = true; }
    else if (a == L"--msgbox" && more) { box_text = argv[++i]; has_box = true; }
    else if (a == L"--msgbox-caption" && more) box_caption = argv[++i];
    else if (a == L"--msgbox-type" && more) box_type = static_cast<UINT>(std::wcstoul(argv[++i], nullptr, 0));
    else if (a == L"--result-file" && more) result_file = argv[++i];
    else if (a == L"--slow-text" && more) g_text_delay_ms = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
    else if (a == L"--hang-after-show" && more) {
      hang = true;
      hang_ms = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
    }
  }

  HWND previous = nullptr;
  for (const WindowOptions& s : windowOptions) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = s.cls.c_str();
    RegisterClassExW(&wc);  // fails harmlessly when the class exists already
    HWND h = CreateWindowExW(s.exstyle, s.cls.c_str(), s.title.c_str(), s.style, s.x, s.y, s.w, s.h,
                             s.owned ? previous : nullptr, nullptr, instance, nullptr);
    if (!h) continue;
    ++g_open_windows;
    if (s.ignore_close) g_ignore_close.push_back(h);
    int y = 8;
    for (const ChildSpec& c : s.children) {
      DWORD style = WS_CHILD | WS_VISIBLE;
      if (c.cls == L"Button") style |= BS_AUTOCHECKBOX;
      if (c.cls == L"Edit") style |= WS_BORDER | ES_AUTOHSCROLL;
      CreateWindowExW(0, c.cls.c_str(), c.text.c_str(), style, 8, y, 200, 24, h,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
      y += 30;
    }
    if (s.tray) {
      NOTIFYICONDATAW nid{};
      nid.cbSize = sizeof nid;
      nid.hWnd = h;
      nid.uID = 1;
      nid.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
      nid.uCallbackMessage = WM_APP;
      nid.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
      lstrcpynW(nid.szTip, s.tray_tip.c_str(), ARRAYSIZE(nid.szTip));
      Shell_NotifyIconW(NIM_ADD, &nid);
    }
    if (!s.hidden) ShowWindow(h, SW_SHOWNORMAL);
    if (s.held_back) {
      SetPropW(h, L"VantrelHeldBack", reinterpret_cast<HANDLE>(1));
      ShowWindow(h, SW_HIDE);
    }
    previous = h;
  }

  if (has_box) {
    int result = MessageBoxW(nullptr, box_text.c_str(), box_caption.c_str(), box_type | MB_TASKMODAL);
    if (!result_file.empty()) WriteResult(result_file, result);
    if (g_open_windows == 0) return result;
  }
  if (g_open_windows == 0) return 1;
  MSG m;
  if (hang) {
    // Drawn first, so the window looks alive to whoever finds it.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(hang_ms == 0 ? INFINITE : hang_ms);
  }
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
