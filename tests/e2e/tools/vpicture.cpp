// Exercises the icon pictures and the picture box under Wine:
//   vpicture render <file> <out.bmp>   writes the file's icon picture
//   vpicture leak <file> <count>       renders and shows it count times in a picture box;
//                                      prints the GDI and USER object counts around the loop
//   vpicture events                    drives a box with messages; prints the events it raised
//   vpicture box                       a window "vpicture box" with one box that captures
//                                      the mouse on a left press; prints each event as a line
// Every result is one line of JSON on standard output.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bmp_image.h"
#include "platform/win32/icon_pictures_win32.h"
#include "platform/win32/picture_box.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/text_encoding.h"

using vantrel::win32::IconPicturesWin32;
using vantrel::win32::PictureBox;

namespace {

constexpr wchar_t kHostClass[] = L"VPictureHost";

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

HWND MakeHost(const wchar_t* title, int width, int height) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CLOSE) {
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  };
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kHostClass;
  RegisterClassExW(&wc);
  return CreateWindowExW(0, kHostClass, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, width, height,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Wine answers GetGuiResources with 0, so the live objects are also counted by trying
// every handle number: Wine takes a handle without its generation word as the object in
// that slot of this process's table. Icons are counted with GetIconInfo, whose bitmap
// copies are freed again at once.
int LiveGdiObjects() {
  int n = 0;
  for (UINT_PTR i = 1; i < 0x10000; ++i)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0) ++n;
  return n;
}

int LiveIcons() {
  int n = 0;
  for (UINT_PTR i = 1; i < 0x10000; ++i) {
    ICONINFO info{};
    if (!GetIconInfo(reinterpret_cast<HICON>(i), &info)) continue;
    ++n;
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  }
  return n;
}

std::string Counts(const std::string& when) {
  HANDLE self = GetCurrentProcess();
  return "\"gdi_" + when + "\":" + std::to_string(GetGuiResources(self, GR_GDIOBJECTS)) + ",\"user_" + when +
         "\":" + std::to_string(GetGuiResources(self, GR_USEROBJECTS)) + ",\"live_gdi_" + when +
         "\":" + std::to_string(LiveGdiObjects()) + ",\"live_icons_" + when + "\":" + std::to_string(LiveIcons());
}

int Render(const std::string& file, const std::wstring& out) {
  const std::vector<std::uint8_t> bytes = IconPicturesWin32().FileIconPicture(file);
  FILE* f = _wfopen(out.c_str(), L"wb");
  if (f == nullptr) return 2;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  Say("{\"size\":" + std::to_string(bytes.size()) + "}");
  return 0;
}

// One round as an editor's capture tick makes it: render, show, paint; plus the switches
// between the resource icon and nothing that a drag's start and end make.
void Round(const IconPicturesWin32& icons, const std::string& file, PictureBox& box, PictureBox& tool, int i) {
  box.ShowBmp(icons.FileIconPicture(file));
  UpdateWindow(box.Handle());
  if (i % 2 == 0) {
    tool.ShowNothing();
  } else {
    tool.ShowIcon(IDI_CAPTURE);
  }
  UpdateWindow(tool.Handle());
  Pump();
}

int Leak(const std::string& file, int count) {
  HWND host = MakeHost(L"vpicture leak", 300, 200);
  PictureBox box, tool;
  box.Create(host, 1, {});
  tool.Create(host, 2, {});
  SetWindowPos(box.Handle(), nullptr, 10, 10, 30, 24, SWP_NOZORDER | SWP_SHOWWINDOW);
  SetWindowPos(tool.Handle(), nullptr, 50, 10, 30, 24, SWP_NOZORDER | SWP_SHOWWINDOW);
  ShowWindow(host, SW_SHOWNOACTIVATE);
  UpdateWindow(host);
  const IconPicturesWin32 icons;
  // The first rounds fill the shell's icon cache and load our icon once; the count that
  // matters is the one every later round comes back to.
  for (int i = 0; i < 10; ++i) Round(icons, file, box, tool, i);
  const std::string before = Counts("before");
  for (int i = 0; i < count; ++i) Round(icons, file, box, tool, i);
  const std::string after = Counts("after");
  // One brush and one icon left alive on purpose: the counts must see them.
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HICON icon = vantrel::win32::GetFileIcon(file);
  const std::string check = Counts("check");
  DeleteObject(brush);
  if (icon != nullptr) DestroyIcon(icon);
  DestroyWindow(host);
  Say("{" + before + "," + after + "," + check + ",\"rounds\":" + std::to_string(count) + "}");
  return 0;
}

// The release rules of the box, driven with messages and real capture changes.
int Events() {
  HWND host = MakeHost(L"vpicture events", 300, 200);
  PictureBox box;
  int presses = 0, releases = 0, rights = 0;
  box.Create(host, 1, {.onLeftPress = [&] { ++presses; SetCapture(box.Handle()); },
                       .onLeftRelease = [&] { ++releases; ReleaseCapture(); },
                       .onRightPress = [&] { ++rights; }});
  SetWindowPos(box.Handle(), nullptr, 10, 10, 30, 24, SWP_NOZORDER | SWP_SHOWWINDOW);
  ShowWindow(host, SW_SHOWNOACTIVATE);
  std::string out = "{";
  auto note = [&](const char* step) {
    out += std::string(out.size() > 1 ? "," : "") + "\"" + step + "\":[" + std::to_string(presses) + "," +
           std::to_string(releases) + "," + std::to_string(rights) + "," +
           (GetCapture() == box.Handle() ? "true" : "false") + "]";
  };
  // Press and release: one release, and the handler's own ReleaseCapture adds none.
  SendMessageW(box.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  note("pressed");
  SendMessageW(box.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
  note("released");
  // Capture taken away during a press: that ends the press; the late button-up does not.
  SendMessageW(box.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SetCapture(host);
  note("capture_lost");
  ReleaseCapture();
  SendMessageW(box.Handle(), WM_LBUTTONUP, 0, 0);
  note("late_up");
  // A right press raises only its own event.
  SendMessageW(box.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
  note("right");
  DestroyWindow(host);
  Say(out + "}");
  return 0;
}

int Interactive() {
  HWND host = MakeHost(L"vpicture box", 300, 200);
  PictureBox box;
  const auto cursor = vantrel::win32::LoadOwnCursor(IDC_CAPTURE);
  box.Create(host, 1, {.onLeftPress =
                           [&] {
                             box.ShowNothing();
                             SetCapture(box.Handle());
                             Say("{\"event\":\"press\"}");
                           },
                       .onLeftRelease =
                           [&] {
                             ReleaseCapture();
                             box.ShowIcon(IDI_CAPTURE);
                             POINT at{};
                             GetCursorPos(&at);
                             Say("{\"event\":\"release\",\"x\":" + std::to_string(at.x) + ",\"y\":" +
                                 std::to_string(at.y) + "}");
                           },
                       .onRightPress = [&] { Say("{\"event\":\"right\"}"); }});
  box.SetCursor(cursor.Get());
  box.ShowIcon(IDI_CAPTURE);
  SetWindowPos(box.Handle(), nullptr, 20, 20, 30, 24, SWP_NOZORDER | SWP_SHOWWINDOW);
  ShowWindow(host, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"render" && argc == 4) return Render(vantrel::win32::Narrow(argv[2]), argv[3]);
  if (command == L"leak" && argc == 4) return Leak(vantrel::win32::Narrow(argv[2]), _wtoi(argv[3]));
  if (command == L"events") return Events();
  if (command == L"box") return Interactive();
  std::fputs("usage: vpicture render <file> <out.bmp> | leak <file> <count> | events | box\n", stderr);
  return 1;
}
