// vprobe: reads another process's windows and controls from outside and prints JSON
// (UTF-8) on stdout, so end-to-end tests can check what a person would see.
//
// Every HWND argument is a hex or decimal handle, optionally followed by "#ID" to mean
// the descendant control with that id (e.g. 0x10044#1002 is the main window's status bar).
// Exit code: 0 success, 1 nothing found / failure, 2 usage error.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- output

std::string Utf8(const std::wstring& w) {
  // The first call passes a null buffer and only measures the UTF-8 byte count; the second fills a
  // string of exactly that size. The length is passed explicitly, so no terminator is counted or
  // written. An empty input returns before either call.
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string JsonString(const std::wstring& w) {
  std::string out = "\"";
  for (unsigned char c : Utf8(w)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string Hwnd(HWND h) {
  char buf[32];
  // The handle is quoted in hex, for example "0x10044", the same form ParseHwnd accepts back. A
  // null handle prints as "0x0".
  std::snprintf(buf, sizeof buf, "\"0x%llx\"", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
  return buf;
}

std::string Num(long long v) { return std::to_string(v); }

std::string Rect(const RECT& r) {
  char buf[96];
  // Prints [left,top,right,bottom] in the coordinates the caller filled in. Right and bottom are
  // exclusive, as in RECT.
  std::snprintf(buf, sizeof buf, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
  return buf;
}

// The bytes go out unchanged: the CRT's text mode would rewrite them.
void Emit(const std::string& s) {
  std::string line = s + "\n";
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  const char* p = line.data();
  size_t left = line.size();
  // Pipes may accept fewer bytes than asked, so the loop resumes after what was written. It stops
  // once everything is out, or when WriteFile fails or reports zero bytes written.
  while (left > 0 && WriteFile(out, p, static_cast<DWORD>(left), &written, nullptr) && written > 0) {
    p += written;
    left -= written;
  }
}

int Fail(const std::string& why, int code = 1) {
  // The message is widened char by char, which keeps ASCII text as it is; every caller passes an
  // ASCII literal. Returning the code lets callers write return Fail(...): 1 by default, 2 for
  // usage errors.
  Emit("{\"error\":" + JsonString(std::wstring(why.begin(), why.end())) + "}");
  return code;
}

// ---------------------------------------------------------------- window helpers

std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = {};
  // Names longer than 255 characters are cut to fit. The zero-filled buffer yields "" if the call
  // fails.
  GetClassNameW(h, buf, 256);
  return buf;
}

// WM_GETTEXT is marshalled across processes by the system, whatever the length.
std::wstring TextOf(HWND h) {
  DWORD_PTR len = 0;
  // Each send aborts if the target is hung and gives up after 5 seconds; either failure yields an
  // empty string. The +2 leaves room for the terminator and one extra character if the text grows
  // between the two sends.
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len)) return {};
  std::wstring buf(len + 2, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                           SMTO_ABORTIFHUNG, 5000, &got))
    return {};
  // Trimming at the first terminator, rather than trusting the returned count, keeps stray zeros
  // out of the result.
  buf.resize(wcsnlen(buf.c_str(), buf.size()));
  return buf;
}

// At most max_chars of a control's text: enough to recognise it in a listing without
// copying a log of megabytes.
std::wstring TextPrefix(HWND h, size_t max_chars) {
  // The control copies at most max_chars characters plus a terminator. For max_chars 256 the
  // buffer holds 257 wide characters.
  std::wstring buf(max_chars + 1, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                           SMTO_ABORTIFHUNG, 5000, &got))
    return {};
  buf.resize(wcsnlen(buf.c_str(), buf.size()));
  return buf;
}

// The caption as the window manager knows it; no message to a possibly busy window.
std::wstring TitleOf(HWND h) {
  wchar_t buf[1024] = {};
  // Reads at most 1023 characters plus a terminator, without sending the window any message.
  InternalGetWindowText(h, buf, 1024);
  return buf;
}

DWORD PidOf(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid;
}

struct ChildSearch {
  int id;
  HWND found;
};

// EnumChildWindows also visits grandchildren, so this finds a control at any depth. Returning
// FALSE stops at the first match, in enumeration order.
BOOL CALLBACK FindChildById(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ChildSearch*>(lp);
  if (GetDlgCtrlID(h) == s->id) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

// "0x1a2b", "6699" or "0x1a2b#1002".
HWND ParseHwnd(const wchar_t* arg) {
  std::wstring s = arg;
  int id = -1;
  size_t hash = s.find(L'#');
  if (hash != std::wstring::npos) {
    // Base 0 accepts 0x hex, plain decimal and leading-zero octal. For "0x10044#1002", the id is
    // 1002 and s becomes "0x10044". An id with no digits parses as 0 and searches for id 0.
    id = static_cast<int>(std::wcstol(s.c_str() + hash + 1, nullptr, 0));
    s.resize(hash);
  }
  HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(s.c_str(), nullptr, 0)));
  // Null means the handle is zero, is not a window, or has no descendant with the requested id.
  if (!h || !IsWindow(h)) return nullptr;
  if (id < 0) return h;
  ChildSearch search{id, nullptr};
  EnumChildWindows(h, FindChildById, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// ---------------------------------------------------------------- remote memory

// Common controls take pointers into the caller's memory, which only works inside the
// owning process: the structures and text buffers are placed there.
class RemoteBuffer {
 public:
  // Opens the process that owns h and commits size read-write bytes there. If either step fails,
  // address_ stays null and ok() is false.
  RemoteBuffer(HWND h, size_t size) : size_(size) {
    DWORD pid = PidOf(h);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                           PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // A 32-bit process emulated by qemu-i386 keeps its memory at a fixed base in its Unix
    // process (the test bed sets it), where Wine's server reads and writes it: the
    // buffer's address as that process sees it is offset by the base for those calls.
    if (wow64()) {
      // The variable is read only for 32-bit targets; if it is unset, the base stays 0 and
      // Read/Write use the plain address.
      if (const wchar_t* base = _wgetenv(L"VANTREL_PROBE_X86_MEMORY_BASE"))
        memory_base_ = static_cast<uintptr_t>(std::wcstoull(base, nullptr, 0));
    }
  }
  ~RemoteBuffer() {
    // MEM_RELEASE requires size 0 and frees the whole allocation. The handle is closed after the
    // memory is freed, because the free needs it.
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  // Copying is deleted so two objects never free the same remote block or close the same handle.
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool ok() const { return address_ != nullptr; }
  // A 32-bit process (WoW64) reads the structures below in its own layout: 32-bit pointers.
  bool wow64() const {
    BOOL under = FALSE;
    // Reports false when there is no process handle or when IsWow64Process itself fails.
    return process_ && IsWow64Process(process_, &under) && under;
  }
  // The address as the target's window procedures see it; this is what goes into message
  // parameters and structure fields. Only Read and Write add memory_base_.
  char* at(size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(size_t offset, const void* data, size_t n) {
    SIZE_T done = 0;
    // A partial transfer counts as failure: done must equal n.
    return WriteProcessMemory(process_, at(offset) + memory_base_, data, n, &done) && done == n;
  }
  bool Read(size_t offset, void* data, size_t n) {
    SIZE_T done = 0;
    return ReadProcessMemory(process_, at(offset) + memory_base_, data, n, &done) && done == n;
  }
  std::wstring ReadText(size_t offset, size_t max_chars) {
    // Reads exactly max_chars wide characters, so the block must hold that many from offset. If no
    // terminator is found, all max_chars characters are kept.
    std::wstring buf(max_chars, L'\0');
    if (!Read(offset, buf.data(), max_chars * sizeof(wchar_t))) return {};
    buf.resize(wcsnlen(buf.c_str(), max_chars));
    return buf;
  }
  size_t size() const { return size_; }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  uintptr_t memory_base_ = 0;
  // Recorded at construction and only reported by size().
  size_t size_;
};

LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  // Any failure, timeout or hang becomes -1. Callers read a negative value as no answer, although
  // some messages can legitimately return -1.
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
  return static_cast<LRESULT>(result);
}

// ---------------------------------------------------------------- commands

struct WindowFilter {
  // The has_ flags tell "no filter" apart from filtering on an empty class or title. pid 0 means
  // any process. items holds one finished JSON object per matching window.
  std::wstring cls, title;
  bool has_cls = false, has_title = false;
  DWORD pid = 0;
  bool visible_only = false;
  std::vector<std::string> items;
};

BOOL CALLBACK CollectTopLevel(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<WindowFilter*>(lp);
  std::wstring cls = ClassOf(h);
  std::wstring title = TitleOf(h);
  DWORD pid = PidOf(h);
  bool visible = IsWindowVisible(h) != FALSE;
  // Every filter given must match. The callback always returns TRUE, so enumeration covers all
  // top-level windows.
  if (f->has_cls && cls != f->cls) return TRUE;
  if (f->has_title && title != f->title) return TRUE;
  if (f->pid && pid != f->pid) return TRUE;
  if (f->visible_only && !visible) return TRUE;
  RECT r{};
  GetWindowRect(h, &r);
  HWND owner = GetWindow(h, GW_OWNER);
  f->items.push_back("{\"hwnd\":" + Hwnd(h) + ",\"pid\":" + Num(pid) + ",\"class\":" + JsonString(cls) +
                     ",\"title\":" + JsonString(title) + ",\"visible\":" + (visible ? "true" : "false") +
                     ",\"rect\":" + Rect(r) + ",\"owner\":" + Hwnd(owner) +
                     ",\"style\":" + Num(static_cast<unsigned>(GetWindowLongW(h, GWL_STYLE))) +
                     ",\"exstyle\":" + Num(static_cast<unsigned>(GetWindowLongW(h, GWL_EXSTYLE))) + "}");
  return TRUE;
}

std::string JoinArray(const std::vector<std::string>& items) {
  std::string out = "[";
  // Items are already JSON text and are joined with commas. An empty vector gives "[]".
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

int CmdWindows(int argc, wchar_t** argv) {
  WindowFilter f;
  // argv here starts after the command name. An option whose value is missing, such as a trailing
  // --pid, falls through to the unknown-option branch and exits with 2.
  for (int i = 0; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"--class" && i + 1 < argc) {
      f.cls = argv[++i];
      f.has_cls = true;
    } else if (a == L"--title" && i + 1 < argc) {
      f.title = argv[++i];
      f.has_title = true;
    } else if (a == L"--pid" && i + 1 < argc) {
      f.pid = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 0));
    } else if (a == L"--visible") {
      f.visible_only = true;
    } else {
      return Fail("windows: unknown option", 2);
    }
  }
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&f));
  Emit(JoinArray(f.items));
  return 0;
}

std::string DescribeChild(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  // The text is cut to 256 characters, so a control holding a large log stays cheap to list.
  return "{\"hwnd\":" + Hwnd(h) + ",\"parent\":" + Hwnd(GetParent(h)) + ",\"id\":" + Num(GetDlgCtrlID(h)) +
         ",\"class\":" + JsonString(ClassOf(h)) + ",\"text\":" + JsonString(TextPrefix(h, 256)) +
         ",\"visible\":" + (IsWindowVisible(h) ? "true" : "false") +
         ",\"enabled\":" + (IsWindowEnabled(h) ? "true" : "false") + ",\"rect\":" + Rect(r) + "}";
}

BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<std::string>*>(lp)->push_back(DescribeChild(h));
  return TRUE;
}

int CmdChildren(HWND h) {
  std::vector<std::string> items;
  // Descendants at every depth are listed. Each entry's "parent" field lets a test rebuild the
  // tree. A window with no children still succeeds, with "[]".
  EnumChildWindows(h, CollectChild, reinterpret_cast<LPARAM>(&items));
  Emit(JoinArray(items));
  return 0;
}

int CmdInfo(HWND h) {
  // Whether the window's thread holds the mouse (a drag it has not seen end yet).
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  // The capture counts if it belongs to any window of h's thread, not only to h.
  const bool capturing = GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &thread) && thread.hwndCapture;
  RECT r{}, client{};
  GetWindowRect(h, &r);
  GetClientRect(h, &client);
  POINT origin{0, 0};
  // The client rectangle always starts at (0,0), so the screen origin plus right and bottom gives
  // screen coordinates. For an origin of (100,50) and a 640x480 client area, this prints
  // [100,50,740,530].
  ClientToScreen(h, &origin);
  Emit("{\"hwnd\":" + Hwnd(h) + ",\"pid\":" + Num(PidOf(h)) + ",\"class\":" + JsonString(ClassOf(h)) +
       ",\"title\":" + JsonString(TitleOf(h)) + ",\"id\":" + Num(GetDlgCtrlID(h)) +
       ",\"visible\":" + (IsWindowVisible(h) ? "true" : "false") +
       ",\"enabled\":" + (IsWindowEnabled(h) ? "true" : "false") +
       ",\"iconic\":" + (IsIconic(h) ? "true" : "false") + ",\"rect\":" + Rect(r) +
       ",\"client\":[" + Num(origin.x) + "," + Num(origin.y) + "," + Num(origin.x + client.right) + "," +
       Num(origin.y + client.bottom) + "]" + ",\"foreground\":" + (GetForegroundWindow() == h ? "true" : "false") +
       ",\"style\":" + Num(static_cast<unsigned>(GetWindowLongW(h, GWL_STYLE))) +
       ",\"capturing\":" + (capturing ? "true" : "false") + "}");
  return 0;
}

int CmdText(HWND h) {
  Emit("{\"text\":" + JsonString(TextOf(h)) + "}");
  return 0;
}

int CmdChecked(HWND h) {
  // BM_GETCHECK answers 0 (unchecked), 1 (checked) or 2 (indeterminate). A -1 from Send is printed
  // and makes the exit code 1.
  LRESULT state = Send(h, BM_GETCHECK, 0, 0);
  Emit("{\"checked\":" + Num(state) + "}");
  return state < 0 ? 1 : 0;
}

// The folder an open or save dialog shows now (CDM_GETFOLDERPATH, answered by the dialog
// in its own process).
int CmdDialogFolder(HWND dialog) {
  // 32768 characters are zeroed first, so ReadText finds a terminator even if the dialog writes
  // nothing.
  const size_t kMaxChars = 32768;
  RemoteBuffer remote(dialog, kMaxChars * sizeof(wchar_t));
  if (!remote.ok()) return Fail("dialog-folder: cannot reach the process");
  std::vector<wchar_t> zero(kMaxChars, L'\0');
  remote.Write(0, zero.data(), zero.size() * sizeof(wchar_t));
  LRESULT length = Send(dialog, CDM_GETFOLDERPATH, kMaxChars, reinterpret_cast<LPARAM>(remote.at(0)));
  // A negative value comes either from Send failing or from the dialog reporting an error.
  if (length < 0) return Fail("dialog-folder: the dialog did not answer");
  Emit("{\"folder\":" + JsonString(remote.ReadText(0, kMaxChars)) + "}");
  return 0;
}

// The tooltip texts the tooltip windows of the window's process hold for that window (a
// tray icon's tip lives in the tooltip of the process that shows the icon).
int CmdToolTips(HWND h) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{PidOf(h), {}};
  // A lambda with no captures converts to the plain callback pointer EnumWindows needs. Search
  // collects every top-level tooltip window of h's process.
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (PidOf(w) == s->pid && ClassOf(w) == L"tooltips_class32") s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  // Remote layout: the TTTOOLINFOW at offset 0 and the text at offset 256, with kMaxChars
  // characters of room.
  const size_t kMaxChars = 1024, text_at = 256;
  std::vector<std::string> texts;
  for (HWND tip : search.found) {
    RemoteBuffer remote(tip, text_at + kMaxChars * sizeof(wchar_t));
    if (!remote.ok()) continue;
    const LRESULT count = Send(tip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      TTTOOLINFOW info{};
      info.cbSize = sizeof info;
      info.lpszText = reinterpret_cast<LPWSTR>(remote.at(text_at));
      // The text is zeroed and the structure rewritten for each tool, because the previous
      // TTM_ENUMTOOLSW overwrote both.
      std::vector<wchar_t> zero(kMaxChars, L'\0');
      remote.Write(text_at, zero.data(), zero.size() * sizeof(wchar_t));
      remote.Write(0, &info, sizeof info);
      // A result of 0 (no such tool) or -1 (no answer) skips the tool. Only tools registered for h
      // are kept.
      if (Send(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.at(0))) <= 0) continue;
      remote.Read(0, &info, sizeof info);
      if (info.hwnd == h) texts.push_back(JsonString(remote.ReadText(text_at, kMaxChars)));
    }
  }
  Emit("{\"tips\":" + JoinArray(texts) + "}");
  return 0;
}

int CmdStatusBar(HWND h) {
  // With a wParam of 0, SB_GETPARTS only returns the number of parts.
  LRESULT parts = Send(h, SB_GETPARTS, 0, 0);
  if (parts <= 0) return Fail("statusbar: no parts");
  const size_t kMaxChars = 1024;
  // Remote layout: up to 256 part edges as ints, then the text buffer. The edges are fetched once,
  // before the per-part loop.
  RemoteBuffer remote(h, 256 * sizeof(int) + kMaxChars * sizeof(wchar_t));
  if (!remote.ok()) return Fail("statusbar: cannot reach the process");
  std::vector<int> edges(static_cast<size_t>(parts));
  Send(h, SB_GETPARTS, static_cast<WPARAM>(parts), reinterpret_cast<LPARAM>(remote.at(0)));
  remote.Read(0, edges.data(), edges.size() * sizeof(int));
  std::vector<std::string> texts, rights;
  const size_t text_at = 256 * sizeof(int);
  for (LRESULT i = 0; i < parts; ++i) {
    LRESULT len = Send(h, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0);
    // The low word of SB_GETTEXTLENGTHW is the length in characters. A part that is empty, or 1024
    // characters or longer, is reported as "".
    size_t chars = static_cast<size_t>(LOWORD(len));
    std::wstring text;
    if (chars > 0 && chars < kMaxChars) {
      std::vector<wchar_t> zero(kMaxChars, L'\0');
      remote.Write(text_at, zero.data(), zero.size() * sizeof(wchar_t));
      Send(h, SB_GETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.at(text_at)));
      text = remote.ReadText(text_at, kMaxChars);
    }
    texts.push_back(JsonString(text));
    // Each edge is the part's right edge in client coordinates as the status bar returns it.
    rights.push_back(Num(edges[static_cast<size_t>(i)]));
  }
  Emit("{\"parts\":" + JoinArray(texts) + ",\"edges\":" + JoinArray(rights) + "}");
  return 0;
}

// The fields the probe uses of HDITEMW, LVITEMW and TCITEMW as a 32-bit process lays them
// out; the buffer the probe allocates there lies below 4 GiB, so its address fits.
struct HdItem32 {
  // Twelve four-byte fields give the 48 bytes the assertion checks. LvItem32 has fifteen fields
  // (60 bytes) and TcItem32 has seven (28 bytes).
  UINT mask;
  int cxy;
  UINT32 pszText, hbm;
  int cchTextMax, fmt;
  UINT32 lParam;
  int iImage, iOrder;
  UINT type;
  UINT32 pvFilter;
  UINT state;
};
struct LvItem32 {
  UINT mask;
  int iItem, iSubItem;
  UINT state, stateMask;
  UINT32 pszText;
  int cchTextMax, iImage;
  UINT32 lParam;
  int iIndent, iGroupId;
  UINT cColumns;
  UINT32 puColumns, piColFmt;
  int iGroup;
};
struct TcItem32 {
  UINT mask;
  DWORD dwState, dwStateMask;
  UINT32 pszText;
  int cchTextMax, iImage;
  UINT32 lParam;
};

static_assert(sizeof(HdItem32) == 48 && sizeof(LvItem32) == 60 && sizeof(TcItem32) == 28,
              "the 32-bit layouts of the common controls' structures");

// Keeps the low 32 bits of the address. The comment above the structures is why nothing is lost.
UINT32 Address32(const char* p) { return static_cast<UINT32>(reinterpret_cast<uintptr_t>(p)); }

// Rows past `maxRows` (all when negative) are counted but not read: a long list of long
// texts takes many round trips into the other process.
int CmdListView(HWND h, long maxRows) {
  const size_t kMaxChars = 2048;
  // Layout of the remote block: the structure, then the text buffer.
  const size_t text_at = 512;
  RemoteBuffer remote(h, text_at + kMaxChars * sizeof(wchar_t));
  if (!remote.ok()) return Fail("listview: cannot reach the process");

  std::vector<std::string> columns;
  HWND header = reinterpret_cast<HWND>(Send(h, LVM_GETHEADER, 0, 0));
  int column_count = header ? static_cast<int>(Send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  const bool wow64 = remote.wow64();
  for (int c = 0; c < column_count; ++c) {
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = reinterpret_cast<LPWSTR>(remote.at(text_at));
    item.cchTextMax = static_cast<int>(kMaxChars);
    HdItem32 item32{};
    item32.mask = item.mask;
    item32.pszText = Address32(remote.at(text_at));
    item32.cchTextMax = item.cchTextMax;
    wchar_t zero = 0;
    // One zero character is enough: if the control writes no text, ReadText returns "".
    remote.Write(text_at, &zero, sizeof zero);
    // Only the layout the target reads is written, chosen by whether it runs as a 32-bit process.
    if (wow64) remote.Write(0, &item32, sizeof item32);
    else remote.Write(0, &item, sizeof item);
    Send(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(remote.at(0)));
    std::wstring title = remote.ReadText(text_at, kMaxChars);
    // The width comes from the list view itself, not from the header's HDI_WIDTH answer.
    LRESULT width = Send(h, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0);
    columns.push_back("{\"title\":" + JsonString(title) + ",\"width\":" + Num(width) + "}");
  }

  LRESULT count = Send(h, LVM_GETITEMCOUNT, 0, 0);
  // Searching from -1 gives the first selected row, or -1 if none is selected.
  LRESULT selected = Send(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  std::vector<std::string> rows;
  // For 500 rows with maxRows 20, 20 rows are read while "count" still reports 500. A negative
  // maxRows reads all 500.
  const LRESULT read = maxRows < 0 ? count : std::min<LRESULT>(count, maxRows);
  for (LRESULT r = 0; r < read; ++r) {
    std::vector<std::string> cells;
    // A list without a header, or with no columns, still yields one cell per row: its main text.
    for (int c = 0; c < std::max(column_count, 1); ++c) {
      LVITEMW item{};
      // LVM_GETITEMTEXTW takes the row from wParam and reads only iSubItem, pszText and cchTextMax
      // from the structure, so mask stays zero.
      item.iSubItem = c;
      item.pszText = reinterpret_cast<LPWSTR>(remote.at(text_at));
      item.cchTextMax = static_cast<int>(kMaxChars);
      LvItem32 item32{};
      item32.iSubItem = c;
      item32.pszText = Address32(remote.at(text_at));
      item32.cchTextMax = item.cchTextMax;
      wchar_t zero = 0;
      remote.Write(text_at, &zero, sizeof zero);
      if (wow64) remote.Write(0, &item32, sizeof item32);
      else remote.Write(0, &item, sizeof item);
      Send(h, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(remote.at(0)));
      // The control may answer with a pointer of its own instead of filling our buffer.
      bool ours = false;
      // The returned structure is read back in the same layout that was written, so the pointer
      // comparison matches like with like.
      if (wow64) {
        LvItem32 back{};
        remote.Read(0, &back, sizeof back);
        ours = back.pszText == item32.pszText;
      } else {
        LVITEMW back{};
        remote.Read(0, &back, sizeof back);
        ours = back.pszText == item.pszText;
      }
      std::wstring text;
      if (ours) text = remote.ReadText(text_at, kMaxChars);
      cells.push_back(JsonString(text));
    }
    rows.push_back(JoinArray(cells));
  }
  // ownerdata tells a test that the rows are supplied on demand by the owning program.
  LONG style = GetWindowLongW(h, GWL_STYLE);
  Emit("{\"columns\":" + JoinArray(columns) + ",\"count\":" + Num(count) + ",\"selected\":" + Num(selected) +
       ",\"ownerdata\":" + ((style & LVS_OWNERDATA) ? "true" : "false") + ",\"rows\":" + JoinArray(rows) + "}");
  return 0;
}

int CmdTabs(HWND h) {
  const size_t kMaxChars = 512;
  const size_t text_at = 256;
  // Remote layout: the TCITEMW at offset 0 and the text at offset 256.
  RemoteBuffer remote(h, text_at + kMaxChars * sizeof(wchar_t));
  if (!remote.ok()) return Fail("tabs: cannot reach the process");
  LRESULT count = Send(h, TCM_GETITEMCOUNT, 0, 0);
  std::vector<std::string> tabs;
  for (LRESULT i = 0; i < count; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = reinterpret_cast<LPWSTR>(remote.at(text_at));
    item.cchTextMax = static_cast<int>(kMaxChars);
    TcItem32 item32{};
    item32.mask = item.mask;
    item32.pszText = Address32(remote.at(text_at));
    item32.cchTextMax = item.cchTextMax;
    wchar_t zero = 0;
    remote.Write(text_at, &zero, sizeof zero);
    if (remote.wow64()) remote.Write(0, &item32, sizeof item32);
    else remote.Write(0, &item, sizeof item);
    Send(h, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.at(0)));
    std::wstring text = remote.ReadText(text_at, kMaxChars);
    RECT r{};
    // The rectangle reuses offset 0, since the item structure is no longer needed there. It
    // arrives in client coordinates and is mapped to screen coordinates; a null target window
    // means the screen.
    Send(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.at(0)));
    remote.Read(0, &r, sizeof r);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
    tabs.push_back("{\"text\":" + JsonString(text) + ",\"rect\":" + Rect(r) + "}");
  }
  // -1 means no tab is selected.
  LRESULT current = Send(h, TCM_GETCURSEL, 0, 0);
  Emit("{\"current\":" + Num(current) + ",\"tabs\":" + JoinArray(tabs) + "}");
  return 0;
}

// has_caption tells "any caption" apart from an empty caption. pid 0 means any process.
struct BoxSearch {
  std::wstring caption;
  bool has_caption = false;
  DWORD pid = 0;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectBoxes(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  // "#32770" is the system dialog class. Message boxes use it, but so do other dialogs, and all of
  // them are listed.
  if (ClassOf(h) != L"#32770") return TRUE;
  if (s->has_caption && TitleOf(h) != s->caption) return TRUE;
  if (s->pid && PidOf(h) != s->pid) return TRUE;
  s->found.push_back(h);
  return TRUE;
}

// EnumChildWindows passes every descendant, not only direct children, in enumeration order.
BOOL CALLBACK CollectDirectChildren(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

std::string DescribeBox(HWND box) {
  std::vector<HWND> kids;
  EnumChildWindows(box, CollectDirectChildren, reinterpret_cast<LPARAM>(&kids));
  std::wstring message;
  std::vector<std::string> buttons;
  for (HWND k : kids) {
    int id = GetDlgCtrlID(k);
    std::wstring cls = ClassOf(k);
    // A Static with id 0xFFFF is taken as the message text. If several match, the last one seen
    // wins. Only visible buttons are listed.
    if (id == 0xFFFF && cls == L"Static") message = TextOf(k);
    if (cls == L"Button" && IsWindowVisible(k))
      buttons.push_back("{\"id\":" + Num(id) + ",\"text\":" + JsonString(TextOf(k)) + ",\"hwnd\":" + Hwnd(k) + "}");
  }
  RECT r{};
  GetWindowRect(box, &r);
  HWND owner = GetWindow(box, GW_OWNER);
  return "{\"hwnd\":" + Hwnd(box) + ",\"pid\":" + Num(PidOf(box)) + ",\"caption\":" + JsonString(TitleOf(box)) +
         ",\"text\":" + JsonString(message) + ",\"visible\":" + (IsWindowVisible(box) ? "true" : "false") +
         ",\"owner\":" + Hwnd(owner) + ",\"rect\":" + Rect(r) + ",\"buttons\":" + JoinArray(buttons) + "}";
}

int CmdMsgBox(int argc, wchar_t** argv) {
  BoxSearch s;
  for (int i = 0; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"--caption" && i + 1 < argc) {
      s.caption = argv[++i];
      s.has_caption = true;
    } else if (a == L"--pid" && i + 1 < argc) {
      s.pid = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 0));
    } else {
      return Fail("msgbox: unknown option", 2);
    }
  }
  EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&s));
  std::vector<std::string> boxes;
  for (HWND h : s.found) boxes.push_back(DescribeBox(h));
  Emit(JoinArray(boxes));
  return 0;
}

int ParseCommandId(const std::wstring& s) {
  // The names map to the standard dialog ids. Anything else goes through wcstol with base 0, and
  // text that is not a number gives 0, which CmdAnswer rejects.
  if (s == L"IDOK") return IDOK;
  if (s == L"IDCANCEL") return IDCANCEL;
  if (s == L"IDABORT") return IDABORT;
  if (s == L"IDRETRY") return IDRETRY;
  if (s == L"IDIGNORE") return IDIGNORE;
  if (s == L"IDYES") return IDYES;
  if (s == L"IDNO") return IDNO;
  return static_cast<int>(std::wcstol(s.c_str(), nullptr, 0));
}

// A button press as the dialog itself would see it; WM_CLOSE would read as IDCANCEL.
int CmdAnswer(HWND box, const std::wstring& which) {
  int id = ParseCommandId(which);
  if (id <= 0) return Fail("answer: unknown button", 2);
  HWND button = GetDlgItem(box, id);
  // The message is posted, so the probe does not wait on the dialog's handling. lParam is the
  // button's handle, or null when the dialog has no control with that id. "answered" confirms only
  // that the message was queued.
  if (!PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)))
    return Fail("answer: post failed");
  Emit("{\"answered\":" + Num(id) + "}");
  return 0;
}

int CmdControl(HWND parent, const wchar_t* id_text) {
  // Does what the H#ID form does, but prints the control's description instead of using it as a
  // target.
  ChildSearch search{static_cast<int>(std::wcstol(id_text, nullptr, 0)), nullptr};
  EnumChildWindows(parent, FindChildById, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return Fail("control: no such id");
  Emit(DescribeChild(search.found));
  return 0;
}

int CmdMessage(bool post, HWND h, int argc, wchar_t** argv) {
  if (argc < 1) return Fail("post/send: message number needed", 2);
  // All three numbers are parsed with base 0, so hex or decimal works. WP and LP default to 0.
  UINT msg = static_cast<UINT>(std::wcstoul(argv[0], nullptr, 0));
  WPARAM wp = argc > 1 ? static_cast<WPARAM>(std::wcstoull(argv[1], nullptr, 0)) : 0;
  LPARAM lp = argc > 2 ? static_cast<LPARAM>(std::wcstoll(argv[2], nullptr, 0)) : 0;
  if (post) {
    if (!PostMessageW(h, msg, wp, lp)) return Fail("post failed");
    Emit("{\"posted\":true}");
  } else {
    // A -1 here may mean the window did not answer within 5 seconds.
    Emit("{\"result\":" + Num(Send(h, msg, wp, lp)) + "}");
  }
  return 0;
}

// What a shell restart does to a program's icon: the new shell has none of the old icons
// until the programs add them again when it broadcasts "TaskbarCreated".
int CmdDropTrayIcon(HWND owner, const wchar_t* id_text) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  // NIM_DELETE identifies the icon only by window and id, so no other fields are needed.
  data.uID = static_cast<UINT>(std::wcstoul(id_text, nullptr, 0));
  Emit(std::string("{\"dropped\":") + (Shell_NotifyIconW(NIM_DELETE, &data) ? "true" : "false") + "}");
  return 0;
}

int CmdBroadcast(const wchar_t* name) {
  // The same name gives the same message number in every process, so programs that registered the
  // name recognise it. A result of 0 means registration failed.
  const UINT msg = RegisterWindowMessageW(name);
  if (msg == 0 || !PostMessageW(HWND_BROADCAST, msg, 0, 0)) return Fail("broadcast failed");
  Emit("{\"broadcast\":" + Num(msg) + "}");
  return 0;
}

// Moves a top-level window, as a person dragging its title bar would: a window larger than
// the screen (a high DPI on the test display) is brought to where its contents show.
int CmdMove(HWND h, const wchar_t* x, const wchar_t* y) {
  // SWP_NOSIZE keeps the size. For a top-level window, X and Y are screen coordinates of its
  // top-left corner.
  if (!SetWindowPos(h, nullptr, static_cast<int>(std::wcstol(x, nullptr, 0)), static_cast<int>(std::wcstol(y, nullptr, 0)),
                    0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
    return Fail("move failed");
  Emit("{\"moved\":true}");
  return 0;
}

int Usage() {
  Emit(
      "{\"usage\":\"vprobe windows [--class C] [--title T] [--pid N] [--visible] | children H | info H | "
      "control H ID | text H | checked H | statusbar H | listview H | tabs H | msgbox [--caption C] [--pid N] | "
      "answer H IDOK|IDCANCEL|IDYES|IDNO|N | post H MSG [WP [LP]] | send H MSG [WP [LP]] | "
      "drop-tray-icon H ID | broadcast NAME | foreground | processes | move H X Y | serve (requests on stdin); "
      "H is 0xHANDLE or 0xHANDLE#CONTROLID\"}");
  // A usage answer always exits with 2.
  return 2;
}

// Every running process as tool-help lists it, with its parent and its executable's full
// path ("" when it cannot be read): what runs, seen without the program under test.
int CmdProcesses() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return Fail("no process snapshot");
  std::vector<std::string> processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  // A process that cannot be opened, or whose path cannot be queried, keeps its entry with an
  // empty path.
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    std::wstring path;
    if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
      wchar_t buffer[MAX_PATH * 2] = {};
      DWORD length = MAX_PATH * 2;
      // length comes back as the number of characters written, without the terminator.
      if (QueryFullProcessImageNameW(process, 0, buffer, &length)) path.assign(buffer, length);
      CloseHandle(process);
    }
    processes.push_back("{\"pid\":" + Num(entry.th32ProcessID) + ",\"parent\":" + Num(entry.th32ParentProcessID) +
                        ",\"name\":" + JsonString(entry.szExeFile) + ",\"path\":" + JsonString(path) + "}");
  }
  CloseHandle(snapshot);
  Emit(JoinArray(processes));
  return 0;
}

// The window Wine gives the keyboard and clicks' activation to, with its rectangle.
int CmdForeground() {
  HWND h = GetForegroundWindow();
  RECT r{};
  // With no foreground window, this prints "0x0", pid 0, class "" and an all-zero rect.
  if (h) GetWindowRect(h, &r);
  Emit("{\"hwnd\":" + Hwnd(h) + ",\"pid\":" + Num(h ? PidOf(h) : 0) + ",\"class\":" +
       JsonString(h ? ClassOf(h) : L"") + ",\"rect\":" + Rect(r) + "}");
  return 0;
}

int Run(int argc, wchar_t** argv) {
  // argv[0] is the program name. Commands that take no handle are checked first; "broadcast"
  // without a name falls to the usage answer.
  if (argc < 2) return Usage();
  std::wstring cmd = argv[1];
  if (cmd == L"windows") return CmdWindows(argc - 2, argv + 2);
  if (cmd == L"foreground") return CmdForeground();
  if (cmd == L"processes") return CmdProcesses();
  if (cmd == L"msgbox") return CmdMsgBox(argc - 2, argv + 2);
  if (cmd == L"broadcast" && argc >= 3) return CmdBroadcast(argv[2]);
  if (argc < 3) return Usage();
  // Every later command needs a window that resolves; when it does not, the exit code is 1 before
  // the command name is even checked.
  HWND h = ParseHwnd(argv[2]);
  if (!h) return Fail("no such window");
  if (cmd == L"children") return CmdChildren(h);
  if (cmd == L"info") return CmdInfo(h);
  if (cmd == L"text") return CmdText(h);
  if (cmd == L"checked") return CmdChecked(h);
  if (cmd == L"statusbar") return CmdStatusBar(h);
  // The row limit is parsed as decimal only. Without it, every row is read.
  if (cmd == L"listview") return CmdListView(h, argc >= 4 ? std::wcstol(argv[3], nullptr, 10) : -1);
  if (cmd == L"tabs") return CmdTabs(h);
  if (cmd == L"dialog-folder") return CmdDialogFolder(h);
  if (cmd == L"tooltips") return CmdToolTips(h);
  if (cmd == L"answer" && argc >= 4) return CmdAnswer(h, argv[3]);
  if (cmd == L"control" && argc >= 4) return CmdControl(h, argv[3]);
  if (cmd == L"drop-tray-icon" && argc >= 4) return CmdDropTrayIcon(h, argv[3]);
  if (cmd == L"move" && argc >= 5) return CmdMove(h, argv[3], argv[4]);
  if (cmd == L"post") return CmdMessage(true, h, argc - 3, argv + 3);
  if (cmd == L"send") return CmdMessage(false, h, argc - 3, argv + 3);
  // An unknown command, or a known one missing arguments, gives the usage answer and exit code 2.
  return Usage();
}

std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  // Mirrors Utf8: measure first, then fill a string of exactly that length.
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// "vprobe serve": one request a line on stdin, its arguments in UTF-8 separated by the
// unit separator 0x1F; the answer is the command's JSON line, then a line of the record
// separator 0x1E and the exit code. A test asks hundreds of questions, and one Wine
// process start per question cost more than all the answers.
int Serve() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::string pending;
  char chunk[4096];
  DWORD got = 0;
  for (;;) {
    // Whole lines are taken from pending first; more input is read only when no newline is
    // buffered.
    const size_t end = pending.find('\n');
    if (end == std::string::npos) {
      // End of input or a read failure ends the session with exit code 0.
      if (!ReadFile(in, chunk, sizeof chunk, &got, nullptr) || got == 0) return 0;
      pending.append(chunk, got);
      continue;
    }
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    // A trailing carriage return is dropped, so requests with CRLF line endings parse the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::wstring> args{L"vprobe"};
    size_t from = 0;
    for (;;) {
      const size_t cut = line.find('\x1f', from);
      // For "info\x1f0x10044", args becomes vprobe, info, 0x10044. An empty line yields one empty
      // argument, which gets the usage answer.
      args.push_back(Wide(line.substr(from, cut == std::string::npos ? std::string::npos : cut - from)));
      if (cut == std::string::npos) break;
      from = cut + 1;
    }
    std::vector<wchar_t*> argv;
    // The pointers stay valid because args is not changed after this point. The null at the end
    // matches the argv form Run expects.
    for (std::wstring& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = Run(static_cast<int>(args.size()), argv.data());
    // The record line comes after the command's own output, so a reader can tell where one answer
    // ends.
    Emit("\x1e" + std::to_string(code));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Serve mode starts only when "serve" is the sole argument; anything else runs a single command.
  if (argc == 2 && std::wstring(argv[1]) == L"serve") return Serve();
  return Run(argc, argv);
}
