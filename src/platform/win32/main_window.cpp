#include "platform/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/control_ids.h"
#include "platform/protected_windows.h"
#include "platform/win32/dpi.h"
#include "platform/win32/file_dialogs_win32.h"
#include "platform/win32/main_window_names.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/ui_font.h"
#include "platform/win32/window_texts.h"

namespace vantrel::win32 {

namespace {

constexpr const wchar_t* kClassName = kMainWindowClass;
static_assert(SameAscii(kClassName, vantrel::kMainWindowClass), "the class the logic knows as ours");
constexpr int kAppIconId = 1;


UINT TimerIdOf(TimerId timer) { return static_cast<UINT>(timer) + 1; }
// Past the logic's timers: the window's own watch after it came back.
constexpr UINT_PTR kFrontTimer = kTimerCount + 1;
constexpr UINT kFrontTickMs = 200;
constexpr int kFrontTicks = 15;

HMENU ChildId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

}  // namespace

bool MainWindow::Create(HINSTANCE instance) {
  if (!Register({.name = kClassName,
                 .icon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId)),
                 .background = GetSysColorBrush(COLOR_BTNFACE)}))
    return false;
  // Maximisable: a window shrunk to fit a small screen can still be made as large as it.
  CreateBound(0, kClassName, text::kWindowTitle,
              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
              CW_USEDEFAULT, CW_USEDEFAULT, kMainWindowWidth, kMainWindowHeight, nullptr);
  // A start-up that ended the program may have closed the window already; the message loop
  // still runs to take its quit.
  return m_bound;
}

void MainWindow::OnBound() {
  m_bound = true;
  if (m_onHandle) m_onHandle(m_hwnd);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_TIMER:
      if (wParam >= 1 && wParam <= kTimerCount) m_events->OnTimer(static_cast<TimerId>(wParam - 1));
      if (wParam == kFrontTimer) OnFrontTick();
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
      UpdatePageBrush();
      InvalidateRect(m_hwnd, nullptr, TRUE);
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && m_tab != nullptr) ApplyLayout();
      return 0;
    case WM_CLOSE:
      if (m_events->OnCloseRequest()) DestroyWindow(m_hwnd);
      return 0;
    case WM_ENDSESSION:
      // Windows is ending the session, or an installer closes the program to replace its
      // files (Restart Manager and our own installer send this): end as "退出Vantrel" does.
      // The process may be ended once this returns: what waits in memory is written first.
      if (wParam) {
        m_events->OnEnding();
        PostQuitMessage(0);
      }
      return 0;
    case kTrayCallbackMessage:
      OnTrayCallback(static_cast<UINT>(lParam));
      return 0;
    case WM_DROPFILES:
      m_events->OnFilesDropped(TakeDroppedFiles(reinterpret_cast<HDROP>(wParam)));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      if (message == m_taskbarCreated && m_taskbarCreated != 0) {
        m_events->OnTaskbarCreated();
        return 0;
      }
      if (message == m_showRequest && m_showRequest != 0) {
        m_events->OnShowRequest();
        return 0;
      }
      return Default(message, wParam, lParam);
  }
}

void MainWindow::OnCreate() {
  AdoptDpi();
  // A restarted shell broadcasts this; an elevated program must let it through.
  m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  ChangeWindowMessageFilterEx(m_hwnd, m_taskbarCreated, MSGFLT_ALLOW, nullptr);
  // A second start comes without administrator rights even when this copy has them.
  m_showRequest = RegisterWindowMessageW(kShowRequestMessage);
  ChangeWindowMessageFilterEx(m_hwnd, m_showRequest, MSGFLT_ALLOW, nullptr);
  AcceptDroppedFiles(m_hwnd);
  m_editBackground.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
  CreateControls();
  ApplyLayout();
  ShowTab(0);

  // Centred in the work area of its monitor; at a high DPI on a small screen, shrunk to it.
  const ScreenRect place = CentredIn(ScaleForDpi(kMainWindowWidth, m_dpi), ScaleForDpi(kMainWindowHeight, m_dpi),
                                     WorkAreaOf(m_hwnd));
  SetWindowPos(m_hwnd, nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);

  UpdatePageBrush();
  SetPeriod(TimerId::刷新检测图标, 1000);
  m_events->RunStartup();
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HFONT font = m_font.Get();
  auto setFont = [font](HWND hwnd) { SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); };

  m_statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"",
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                                0, 0, 0, 0, m_hwnd, ChildId(kIdStatusBar), instance, nullptr);
  setFont(m_statusBar);

  for (const ControlPlace& place : MainWindowControls()) {
    HWND hwnd = nullptr;
    const std::wstring caption = Widen(place.caption);
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    switch (place.kind) {
      case ControlKind::ListView: {
        const int index = place.id - kIdPopupList;
        TableView& view = m_tables[index];
        view.Create(m_hwnd, place.id, m_events->Table(static_cast<ListId>(index)), font, text::kEmptyListHints[index]);
        hwnd = view.Handle();
        break;
      }
      case ControlKind::LogEdit:
        hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                               child | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0, 0, 0, 0, m_hwnd,
                               ChildId(place.id), instance, nullptr);
        SendMessageW(hwnd, EM_SETLIMITTEXT, kActivityLogCharacterLimit, 0);
        break;
      case ControlKind::TextEdit: {
        const std::wstring body = Widen(place.id == kIdHelpText ? text::kHelpText : text::kVersionHistory);
        hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", body.c_str(),
                               child | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0, 0, 0, 0, m_hwnd,
                               ChildId(place.id), instance, nullptr);
        break;
      }
      case ControlKind::Label:
        // Centred in its height like a check box's text, so a label and its box read as one line.
        hwnd = CreateWindowExW(0, L"STATIC", caption.c_str(), child | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0, 0, m_hwnd,
                               ChildId(0xFFFF), instance, nullptr);
        break;
      case ControlKind::CheckBox:
        hwnd = CreateWindowExW(0, L"BUTTON", caption.c_str(), child | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0, m_hwnd,
                               ChildId(place.id), instance, nullptr);
        break;
      case ControlKind::Button:
        hwnd = CreateWindowExW(0, L"BUTTON", caption.c_str(), child | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, m_hwnd,
                               ChildId(place.id), instance, nullptr);
        break;
    }
    setFont(hwnd);
    m_controls.push_back({hwnd, &place});
  }

  // Created last and sent to the bottom: the pages' controls are its siblings and must
  // paint above it.
  m_tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 0,
                          m_hwnd, ChildId(kIdTab), instance, nullptr);
  setFont(m_tab);
  int index = 0;
  for (const char* captionText : text::kTabCaptions) {
    std::wstring caption = Widen(captionText);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(m_tab, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
  }
  SetWindowPos(m_tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  for (int i = 0; i < kStatusPaneCount; ++i) SetStatusPane(i, text::kInitialPanes[i]);
}

namespace {

Rect Scaled(const Rect& r, int dpi) {
  return {ScaleForDpi(r.left, dpi), ScaleForDpi(r.top, dpi), ScaleForDpi(r.width, dpi), ScaleForDpi(r.height, dpi)};
}

}  // namespace

void MainWindow::ApplyLayout() {
  // How far the window's size is from the layout's at this DPI: shrunk to fit the screen,
  // maximised, or not yet sized during its creation (the WM_SIZE that follows lays out again).
  RECT window{};
  GetWindowRect(m_hwnd, &window);
  const int dx = (window.right - window.left) - ScaleForDpi(kMainWindowWidth, m_dpi);
  const int dy = (window.bottom - window.top) - ScaleForDpi(kMainWindowHeight, m_dpi);
  RECT client{};
  GetClientRect(m_hwnd, &client);
  // The status bar along the client's bottom edge, and everything else above it.
  Rect bar = StatusBarForWindowSize(Scaled(kStatusBarPlace, m_dpi), dx, dy);
  bar = {0, std::max(0, static_cast<int>(client.bottom) - bar.height), static_cast<int>(client.right), bar.height};
  Place(m_statusBar, bar);
  Place(m_tab, WithinClient(TabControlForWindowSize(Scaled(kTabControlPlace, m_dpi), dx, dy), client.right, bar.top));
  int edges[kStatusPaneCount];
  for (int i = 0; i < kStatusPaneCount; ++i) edges[i] = ScaleForDpi(kStatusPaneWidth * (i + 1), m_dpi);
  SendMessageW(m_statusBar, SB_SETPARTS, kStatusPaneCount, reinterpret_cast<LPARAM>(edges));
  for (const Control& control : m_controls) {
    const Rect place = PlaceForWindowSize(control.place->kind, Scaled(control.place->place, m_dpi), dx, dy);
    Place(control.hwnd, WithinClient(place, client.right, bar.top));
  }
  for (TableView& table : m_tables) table.ApplyDpi(m_dpi);
}

void MainWindow::ShowTab(int tab) {
  for (const Control& control : m_controls)
    ShowWindow(control.hwnd, static_cast<int>(control.place->tab) == tab ? SW_SHOW : SW_HIDE);
}

LRESULT MainWindow::OnNotify(NMHDR* header) {
  if (header->hwndFrom == m_tab && header->code == TCN_SELCHANGE) {
    ShowTab(TabCtrl_GetCurSel(m_tab));
    return 0;
  }
  for (int i = 0; i < 3; ++i) {
    const auto list = static_cast<ListId>(i);
    switch (m_tables[i].HandleNotify(header, m_events->Table(list))) {
      case TableView::Event::NotOurs: continue;
      case TableView::Event::Handled: return 0;
      case TableView::Event::RightClick: m_events->OnListRightClick(list); return 0;
      case TableView::Event::DoubleClick: m_events->OnListDoubleClick(list); return 0;
      case TableView::Event::HeaderClick: m_events->OnListHeaderClick(list, m_tables[i].ClickedColumn()); return 0;
      case TableView::Event::CellClick:
        m_events->OnListCellClick(list, m_tables[i].ClickedRow(), m_tables[i].ClickedCellColumn());
        return 0;
    }
  }
  return 0;
}

void MainWindow::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  if (id >= kIdAutostartBox && id <= kIdHoldBackBox) m_events->OnCheckBoxClicked(static_cast<CheckBoxId>(id - kIdAutostartBox));
  if (id == kIdButton1 || id == kIdButton2) m_events->OnTutorialButton(id == kIdButton1 ? 1 : 2);
}

void MainWindow::OnTrayCallback(UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONUP: m_events->OnTrayEvent(TrayEvent::LeftClick); break;
    case WM_LBUTTONDBLCLK: m_events->OnTrayEvent(TrayEvent::DoubleClick); break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: m_events->OnTrayEvent(TrayEvent::RightClick); break;
    default: break;
  }
}

LRESULT MainWindow::OnControlColor(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id == kIdActivityLog || id == kIdHelpText || id == kIdHistoryText) {
    // Read-only edits would paint grey; the log and the texts read better on white.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(m_editBackground.Get());
  }
  // Every other control sits on a tab page: labels and check boxes are painted on the page's
  // own background, not on blocks of the window's face colour.
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(m_pageBackground ? m_pageBackground.Get() : GetSysColorBrush(COLOR_BTNFACE));
}

// A themed tab control paints its page in a colour of the theme (white on Windows 10 and
// under Wine's light theme), not COLOR_BTNFACE: the colour is read from the tab itself,
// drawn into memory, so it is right with any theme or none.
void MainWindow::UpdatePageBrush() {
  RECT client{};
  GetClientRect(m_tab, &client);
  RECT page = client;
  TabCtrl_AdjustRect(m_tab, FALSE, &page);
  COLORREF colour = GetSysColor(COLOR_BTNFACE);
  const HDC screen = GetDC(m_tab);
  if (page.right > page.left && page.bottom > page.top && screen != nullptr) {
    UniqueMemoryDc memory(CreateCompatibleDC(screen));
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, client.right, client.bottom));
    if (memory && bitmap) {
      const HGDIOBJ previous = SelectObject(memory.Get(), bitmap.Get());
      FillRect(memory.Get(), &client, GetSysColorBrush(COLOR_BTNFACE));
      SendMessageW(m_tab, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT | PRF_ERASEBKGND);
      const COLORREF painted = GetPixel(memory.Get(), (page.left + page.right) / 2, (page.top + page.bottom) / 2);
      if (painted != CLR_INVALID) colour = painted;
      SelectObject(memory.Get(), previous);
    }
  }
  if (screen != nullptr) ReleaseDC(m_tab, screen);
  m_pageBackground.Reset(CreateSolidBrush(colour));
}

HWND MainWindow::ControlById(int id) const { return GetDlgItem(m_hwnd, id); }

TableView& MainWindow::ViewOf(ListId list) { return m_tables[static_cast<int>(list)]; }

void MainWindow::SetChecked(CheckBoxId box, bool checked) {
  SendMessageW(ControlById(kIdAutostartBox + static_cast<int>(box)), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool MainWindow::IsChecked(CheckBoxId box) const {
  return SendMessageW(ControlById(kIdAutostartBox + static_cast<int>(box)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetStatusPane(int index, const std::string& text) {
  SendMessageW(m_statusBar, SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

void MainWindow::AppendLogText(const std::string& text) {
  HWND log = ControlById(kIdActivityLog);
  const LRESULT end = SendMessageW(log, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(log, EM_SCROLLCARET, 0, 0);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

void MainWindow::ListChanged(ListId list) { ViewOf(list).Refresh(); }

void MainWindow::SetVisible(bool visible) {
  ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
  if (visible) KeepInFrontAWhile();
}

// Shown again as an editor or a question closes, the window is what the user returns to.
// Under Wine the loss of focus of the window that closed can be handled after the window
// was brought to the front, and leaves nothing in front: for a few seconds, a window left
// with nothing in front of it takes the front back. It never takes it from another window.
void MainWindow::KeepInFrontAWhile() {
  m_frontTicksLeft = kFrontTicks;
  SetTimer(m_hwnd, kFrontTimer, kFrontTickMs, nullptr);
}

void MainWindow::OnFrontTick() {
  const bool shown = IsWindowVisible(m_hwnd) != FALSE;
  if (--m_frontTicksLeft <= 0 || !shown) KillTimer(m_hwnd, kFrontTimer);
  if (!shown || !IsWindowEnabled(m_hwnd)) return;
  const HWND front = GetForegroundWindow();
  if (front == nullptr || front == GetDesktopWindow()) SetForegroundWindow(m_hwnd);
}

bool MainWindow::IsVisible() const { return IsWindowVisible(m_hwnd) != FALSE; }

void MainWindow::ShowCentred() {
  ShowWindow(m_hwnd, SW_SHOW);
  if (IsIconic(m_hwnd) || IsZoomed(m_hwnd)) ShowWindow(m_hwnd, SW_RESTORE);
  RECT r{};
  GetWindowRect(m_hwnd, &r);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  if (r.left != x || r.top != y)
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  FitInWorkArea(m_hwnd);  // larger than the screen: the centre would put its left part off it
}

void MainWindow::ShowList(ListId list) {
  const int tab = static_cast<int>(list == ListId::弹窗拦截列表 ? Tab::弹窗拦截
                                   : list == ListId::进程列表   ? Tab::程序列表
                                                                : Tab::残留进程);
  if (TabCtrl_GetCurSel(m_tab) == tab) return;
  TabCtrl_SetCurSel(m_tab, tab);  // sends no TCN_SELCHANGE: the pages are switched here
  ShowTab(tab);
}

namespace {

struct ShownPopupSearch {
  HWND main, found;
};

// A named callback: the 32-bit build's callbacks are stdcall, which a lambda cannot be.
BOOL CALLBACK FindShownPopup(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ShownPopupSearch*>(data);
  if (window == search->main || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

void MainWindow::ShowInFront() {
  // An editor or a message box is open: it is what the user has to answer first, and the
  // main window it keeps hidden or disabled stays as it is.
  if (!IsWindowEnabled(m_hwnd)) {
    ShownPopupSearch search{m_hwnd, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindShownPopup, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
      SetForegroundWindow(search.found);
      return;
    }
  }
  ShowWindow(m_hwnd, SW_SHOW);
  if (IsIconic(m_hwnd)) ShowWindow(m_hwnd, SW_RESTORE);
  FitInWorkArea(m_hwnd);
  SetForegroundWindow(m_hwnd);
}

void MainWindow::SetPeriod(TimerId timer, int milliseconds) {
  m_periods[static_cast<int>(timer)] = milliseconds;
  if (milliseconds > 0)
    SetTimer(m_hwnd, TimerIdOf(timer), static_cast<UINT>(milliseconds), nullptr);
  else
    KillTimer(m_hwnd, TimerIdOf(timer));
}

int MainWindow::Period(TimerId timer) const { return m_periods[static_cast<int>(timer)]; }

}  // namespace vantrel::win32
