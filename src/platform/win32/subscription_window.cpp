/*
 * Builds and runs the modal subscriptions window: a list of subscriptions with check boxes above
 * an address box and add, remove and update buttons. Every user action goes to
 * SubscriptionWindowEvents, and a 500 ms timer lets those events pick up new data and push rows
 * back through ShowRows. ShowRows refills the list under m_filling, so the check marks it sets are
 * not taken as the user's switches in OnNotify. The layout is fixed at 96 DPI and scaled to the
 * window's DPI, and the first layout centres the window on its owner's work area.
 */
#include "platform/win32/subscription_window.h"

#include <array>

#include "platform/geometry.h"
#include "platform/win32/dpi.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/subscription_window_texts.h"

namespace vantrel::win32 {

namespace {

constexpr wchar_t kClassName[] = L"VantrelSubscriptions";
// The only timer this window sets; each tick goes to OnTick.
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 500;  // answers from the worker show within half a second

// Control ids start at 100 so none equals IDOK or IDCANCEL, which WM_COMMAND handles as Enter and
// Escape.
enum ControlId { kListId = 100, kAddressId, kAddId, kRemoveId, kUpdateId };

// The 96-DPI layout of the client area.
constexpr int kClientWidth = 680;
// AdjustWindowRectEx turns this client size into a full window size. The button row's bottom, 246
// + 27 = 273, leaves 9 units below.
constexpr int kClientHeight = 282;
// The list spans 8 to 672 across the 680-unit client, leaving 8-unit margins on both sides.
constexpr Rect kListPlace{8, 8, 664, 228};
constexpr Rect kLabelPlace{8, 251, 72, 20};
constexpr Rect kAddressPlace{80, 247, 330, 24};
constexpr Rect kAddPlace{418, 246, 76, 27};
constexpr Rect kRemovePlace{502, 246, 76, 27};
// The row ends at 586 + 86 = 672, in line with the list's right edge; the controls along it are
// spaced 8 units apart.
constexpr Rect kUpdatePlace{586, 246, 86, 27};

struct Column {
  const char* title;
  int width;  // at 96 DPI
};
// Five columns in the order ShowRows writes its cells: name, address, rule count, last update,
// last error. Their widths add up to 658 of the list's 664 units.
constexpr std::array<Column, 5> kColumns{{{text::kSubscriptionColumnName, 150},
                                          {text::kSubscriptionColumnAddress, 210},
                                          {text::kSubscriptionColumnRules, 56},
                                          {text::kSubscriptionColumnUpdated, 112},
                                          {text::kSubscriptionColumnError, 130}}};

}  // namespace

void SubscriptionWindow::Run() { RunModal(kClassName, text::kSubscriptionWindowCaption); }

HWND SubscriptionWindow::CreateControl(const wchar_t* className, const std::string& text, DWORD style, int id) {
  const HWND hwnd = CreateWindowExW(0, className, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                    nullptr);
  SetFontOf(hwnd);
  return hwnd;
}

void SubscriptionWindow::CreateControls() {
  // LVS_SINGLESEL keeps Selection's single index meaningful. LVS_SHOWSELALWAYS keeps the chosen
  // row marked while the address box has focus.
  m_list = CreateControl(WC_LISTVIEWW, "", WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                         kListId);
  // LVS_EX_CHECKBOXES gives each row the state-image check box that OnNotify watches, and double
  // buffering smooths the refills.
  ListView_SetExtendedListViewStyle(m_list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    std::wstring title = Widen(kColumns[i].title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // pszText points into title, which lives until this column has been inserted.
    column.pszText = title.data();
    column.cx = ScaleForDpi(kColumns[i].width, m_dpi);
    SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  // Labels get id 0 because they raise no commands.
  m_addressLabel = CreateControl(L"STATIC", text::kSubscriptionAddressLabel, SS_LEFT, 0);
  m_address = CreateControl(L"EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kAddressId);
  m_add = CreateControl(L"BUTTON", text::kSubscriptionAddButton, WS_TABSTOP | BS_PUSHBUTTON, kAddId);
  m_remove = CreateControl(L"BUTTON", text::kSubscriptionRemoveButton, WS_TABSTOP | BS_PUSHBUTTON, kRemoveId);
  m_update = CreateControl(L"BUTTON", text::kSubscriptionUpdateButton, WS_TABSTOP | BS_PUSHBUTTON, kUpdateId);
}

void SubscriptionWindow::ApplyLayout() {
  PlaceScaled(m_list, kListPlace, m_dpi);
  PlaceScaled(m_addressLabel, kLabelPlace, m_dpi);
  PlaceScaled(m_address, kAddressPlace, m_dpi);
  PlaceScaled(m_add, kAddPlace, m_dpi);
  PlaceScaled(m_remove, kRemovePlace, m_dpi);
  PlaceScaled(m_update, kUpdatePlace, m_dpi);
  // Column widths are rescaled along with the controls whenever the layout is applied.
  for (std::size_t i = 0; i < kColumns.size(); ++i)
    SendMessageW(m_list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), ScaleForDpi(kColumns[i].width, m_dpi));

  // The client size is fixed. AdjustWindowRectEx adds the caption and borders of the window's
  // current styles to give the outer size SetWindowPos needs.
  RECT frame{0, 0, ScaleForDpi(kClientWidth, m_dpi), ScaleForDpi(kClientHeight, m_dpi)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // After the first layout only the size changes, so the window stays wherever it is.
  if (m_placed) {
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    return;
  }
  m_placed = true;
  // The window is centred on the work area of the owner's monitor, or of its own when it has no
  // owner. For example, a 1920 x 1040 area and a 700 x 330 window put it at (1920 - 700) / 2 = 610
  // and (1040 - 330) / 2 = 355.
  const ScreenRect area = WorkAreaOf(m_owner != nullptr ? m_owner : m_hwnd);
  SetWindowPos(m_hwnd, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // A window larger than the work area gets a negative centring offset, and this call keeps it
  // inside the area.
  FitInWorkArea(m_hwnd);
}

LRESULT SubscriptionWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      AdoptDpi();
      CreateControls();
      ApplyLayout();
      m_events.OnCreated(*this);
      // The timer starts only after OnCreated, so the first tick finds the events set up.
      SetTimer(m_hwnd, kRefreshTimer, kRefreshMs, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kRefreshTimer) m_events.OnTick();
      return 0;
    case WM_NOTIFY:
      // Always returns 0; only a check-box change in the list leads to an event.
      OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAddId: m_events.OnAdd(); return 0;
        case kRemoveId: m_events.OnRemove(); return 0;
        case kUpdateId: m_events.OnUpdateNow(); return 0;
        case IDOK:  // Enter in the address box adds it
          if (lParam == 0 && GetFocus() == m_address) m_events.OnAdd();
          return 0;
        case IDCANCEL:
          // Escape closes through WM_CLOSE, the same path as the title bar's close button.
          if (lParam == 0) PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
          return 0;
      }
      return 0;
    case WM_CLOSE:
      // Stopped before the closing hook runs, so no tick reaches the events while they finish.
      KillTimer(m_hwnd, kRefreshTimer);
      CloseAfter([this] { m_events.OnClosing(); });
      return 0;
    case WM_DESTROY:
      // Stopped again for a window destroyed without going through WM_CLOSE.
      KillTimer(m_hwnd, kRefreshTimer);
      MarkDestroyed();
      return 0;
  }
  return Default(message, wParam, lParam);
}

void SubscriptionWindow::OnNotify(const NMHDR* header) {
  // m_filling screens out the changes ShowRows makes itself.
  if (header == nullptr || header->hwndFrom != m_list || header->code != LVN_ITEMCHANGED || m_filling) return;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->iItem < 0 || (change->uChanged & LVIF_STATE) == 0) return;
  // Only a change of the state image, which is the check box, counts; selection and focus changes
  // are ignored.
  if (((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) == 0) return;
  // State image 2 is the ticked box; 0 is no box yet (the row being inserted).
  const UINT image = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
  const UINT before = (change->uOldState & LVIS_STATEIMAGEMASK) >> 12;
  // A 0 on either side is the box appearing, not the user switching it.
  if (image == 0 || before == 0) return;
  // The row index matches the rows' order, because ShowRows inserts row i at index i.
  m_events.OnSwitched(static_cast<std::size_t>(change->iItem), image == 2);
}

void SubscriptionWindow::ShowRows(const std::vector<SubscriptionRow>& rows) {
  // Read before the list is emptied and restored by index afterwards, so the same position stays
  // selected when the new row count still reaches it.
  const int selected = Selection();
  m_filling = true;
  // Redraw is off for the refill and back on after it, and one invalidation then paints the whole
  // list once.
  SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::array<const std::string*, 5> cells{&rows[i].name, &rows[i].address, &rows[i].ruleCount,
                                                  &rows[i].lastUpdate, &rows[i].lastError};
    std::wstring name = Widen(*cells[0]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = name.data();
    SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (std::size_t column = 1; column < cells.size(); ++column) {
      std::wstring cell = Widen(*cells[column]);
      LVITEMW sub{};
      sub.iSubItem = static_cast<int>(column);
      sub.pszText = cell.data();
      // The row goes in wParam and the column in iSubItem.
      SendMessageW(m_list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
    }
    // Setting the check state raises LVN_ITEMCHANGED, which m_filling keeps away from OnSwitched.
    ListView_SetCheckState(m_list, static_cast<int>(i), rows[i].enabled);
  }
  if (selected >= 0 && selected < static_cast<int>(rows.size()))
    ListView_SetItemState(m_list, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_list, nullptr, TRUE);
  m_filling = false;
}

int SubscriptionWindow::Selection() const {
  // Searching from -1 starts at the first row, so the result is the first selected row, or -1 when
  // none is selected.
  return static_cast<int>(SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string SubscriptionWindow::TypedAddress() const {
  const int length = GetWindowTextLengthW(m_address);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(m_address, text.data(), length + 1);
  // Cut to the length read before the copy.
  text.resize(static_cast<std::size_t>(length));
  return Narrow(text);
}

void SubscriptionWindow::ClearTypedAddress() { SetWindowTextW(m_address, L""); }

void SubscriptionWindow::ShowWarning(const std::string& text) {
  // The warning uses the window's own caption as its title.
  MessageBoxW(m_hwnd, Widen(text).c_str(), Widen(text::kSubscriptionWindowCaption).c_str(), MB_OK | MB_ICONWARNING);
}

void Win32SubscriptionWindows::RunSubscriptionWindow(SubscriptionWindowEvents& events) {
  // The window lives on the stack for the whole modal run and is gone once Run returns.
  SubscriptionWindow window(m_owner, events);
  window.Run();
}

}  // namespace vantrel::win32
