/*
 * Builds and drives an owner-data list view. Create makes the control, inserts one column per
 * model column and subclasses it for the empty hint. Refresh pushes the model's row count and
 * selection into the control. The owner forwards WM_NOTIFY to HandleNotify, which answers text
 * requests from the model and turns clicks into Event values, storing the clicked cell for the
 * caller. The model given to Create must outlive the control, since its address is kept and read
 * on later paints and refreshes.
 */
#include "platform/win32/table_view.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/column_fit.h"
#include "platform/geometry.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

void TableView::Create(HWND parent, int id, const TableModel& model, HFONT font, const char* emptyHint) {
  // The model is kept by address because Refresh, ApplyDpi and DrawEmptyHint read it long after
  // Create returns.
  m_model = &model;
  m_emptyHint = Widen(emptyHint);
  m_hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                           WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                               LVS_SHOWSELALWAYS,
                           0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  // FALSE means no redraw now; the control is created without WS_VISIBLE.
  SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ListView_SetExtendedListViewStyle(m_hwnd, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  int index = 0;
  for (const TableColumn& column : model.Columns()) {
    // title only has to live through the send, because LVM_INSERTCOLUMNW copies the text into the
    // control.
    std::wstring title = Widen(column.title);
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    lvc.fmt = LVCFMT_LEFT;
    // These are unscaled model widths; ApplyDpi later replaces them with scaled, fitted ones.
    lvc.cx = column.width;
    lvc.pszText = title.data();
    SendMessageW(m_hwnd, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&lvc));
  }
  // this is stored as the subclass data, so the TableView must stay at the same address for as
  // long as the window exists.
  SetWindowSubclass(m_hwnd, PaintHint, 0, reinterpret_cast<DWORD_PTR>(this));
}

// A list view paints nothing where it has no rows: the hint is drawn over that, after it.
LRESULT CALLBACK TableView::PaintHint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self) noexcept {
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  // The hint is drawn after the list's own WM_PAINT has run, so it lands on top. WM_NCDESTROY is
  // the window's last message, so the subclass is removed there.
  if (message == WM_PAINT) reinterpret_cast<const TableView*>(self)->DrawEmptyHint();
  else if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, PaintHint, 0);
  return result;
}

void TableView::DrawEmptyHint() const {
  // Nothing is drawn without a hint text, before Create, or while the model has any row.
  if (m_emptyHint.empty() || m_model == nullptr || m_model->RowCount() != 0) return;
  RECT area{};
  GetClientRect(m_hwnd, &area);
  RECT header{};
  // The header's height is taken from its screen rectangle; with no header it stays zero.
  if (const HWND headerWindow = ListView_GetHeader(m_hwnd)) GetWindowRect(headerWindow, &header);
  const HDC dc = GetDC(m_hwnd);
  if (dc == nullptr) return;
  // The list's own font is used so the hint matches the rows; the previous object is selected back
  // before the DC is released.
  const HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // One line, a line's height below the header.
  area.top += (header.bottom - header.top) + metrics.tmHeight;
  // Example: with a 24-pixel header and a 16-pixel line, top becomes 0 + 24 + 16 = 40 and bottom
  // 56.
  area.bottom = area.top + metrics.tmHeight;
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  // DT_END_ELLIPSIS cuts a hint wider than the list, and DT_NOPREFIX shows an & as typed.
  DrawTextW(dc, m_emptyHint.c_str(), -1, &area, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, font);
  ReleaseDC(m_hwnd, dc);
}

// Columns wider than 100 pixels (at 96 DPI) share the width the narrow ones leave, so the
// list needs no horizontal scroll bar; room for a vertical one is kept before it shows.
void TableView::ApplyDpi(int dpi) {
  std::vector<int> widths;
  // Model widths are taken as 96-DPI values and scaled to dpi before fitting.
  for (const TableColumn& column : m_model->Columns()) widths.push_back(ScaleForDpi(column.width, dpi));
  RECT client{};
  GetClientRect(m_hwnd, &client);
  // If the bar already shows, the client width already excludes it, so nothing more is taken off.
  const bool verticalBar = (GetWindowLongW(m_hwnd, GWL_STYLE) & WS_VSCROLL) != 0;
  const int bar = std::max(GetSystemMetrics(SM_CXVSCROLL), ScaleForDpi(17, dpi));
  // Example: a 600-pixel client with no bar and a 17-pixel bar leaves 583 pixels for the columns.
  const int available = client.right - (verticalBar ? 0 : bar);
  const std::vector<int> fitted = FitColumns(widths, available, ScaleForDpi(100, dpi), ScaleForDpi(40, dpi));
  // fitted is indexed like the columns, so each width is set by position.
  for (std::size_t i = 0; i < fitted.size(); ++i) ListView_SetColumnWidth(m_hwnd, static_cast<int>(i), fitted[i]);
}

void TableView::Refresh() {
  // NOSCROLL keeps the scroll position. NOINVALIDATEALL skips the control's own full repaint,
  // because the InvalidateRect below repaints anyway.
  ListView_SetItemCountEx(m_hwnd, static_cast<int>(m_model->RowCount()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  const int selection = m_model->Selection();
  // The selection is only touched when the list's first selected row differs from the model's. An
  // equal selection therefore sends no LVN_ITEMCHANGED back into model.Select.
  if (ListView_GetNextItem(m_hwnd, -1, LVNI_SELECTED) != selection) {
    // Index -1 clears selected and focused from every row; a model selection of -1 leaves it that
    // way.
    ListView_SetItemState(m_hwnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (selection >= 0) ListView_SetItemState(m_hwnd, selection, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // FALSE repaints without erasing: rows may hold new text at the same count, and skipping the
  // erase avoids flicker.
  InvalidateRect(m_hwnd, nullptr, FALSE);
}

TableView::Event TableView::HandleNotify(NMHDR* header, TableModel& model) {
  // Notifications from any other control come back as NotOurs, so the caller can route them
  // elsewhere.
  if (header->hwndFrom != m_hwnd) return Event::NotOurs;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if (info->item.mask & LVIF_TEXT) {
        m_cellText = Widen(model.Cell(static_cast<std::size_t>(info->item.iItem),
                                      static_cast<std::size_t>(info->item.iSubItem)));
        // Copy into the list view's buffer when it gives one: LVM_GETITEMTEXT from another
        // process reads that buffer, not our pointer.
        if (info->item.pszText != nullptr && info->item.cchTextMax > 0) {
          // One slot is kept for the terminating zero. With cchTextMax 5 and a 7-character cell, 4
          // characters are copied and the zero goes in the fifth slot.
          const std::size_t room = static_cast<std::size_t>(info->item.cchTextMax) - 1;
          const std::size_t count = m_cellText.size() < room ? m_cellText.size() : room;
          m_cellText.copy(info->item.pszText, count);
          info->item.pszText[count] = L'\0';
        } else {
          // With no buffer given, the pointer into m_cellText stays valid until the next request
          // overwrites it.
          info->item.pszText = m_cellText.data();
        }
      }
      return Event::Handled;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      // Any state change re-reads the first selected row, -1 when none, and hands it to the model.
      if (change->uChanged & LVIF_STATE) model.Select(ListView_GetNextItem(m_hwnd, -1, LVNI_SELECTED));
      return Event::Handled;
    }
    case LVN_COLUMNCLICK: {
      const auto* click = reinterpret_cast<NMLISTVIEW*>(header);
      if (click->iSubItem < 0) return Event::Handled;
      m_clickedColumn = static_cast<std::size_t>(click->iSubItem);
      return Event::HeaderClick;
    }
    case NM_CLICK: {
      // The cell under the click, asked of the list itself: the notification's own sub-item
      // is not filled in by every version of the control.
      LVHITTESTINFO hit{};
      hit.pt = reinterpret_cast<const NMITEMACTIVATE*>(header)->ptAction;
      // A click outside every cell reports Handled, not CellClick, and leaves the last clicked
      // cell unchanged.
      if (ListView_SubItemHitTest(m_hwnd, &hit) < 0 || hit.iItem < 0 || hit.iSubItem < 0) return Event::Handled;
      m_clickedRow = hit.iItem;
      m_clickedCellColumn = static_cast<std::size_t>(hit.iSubItem);
      return Event::CellClick;
    }
    // Right and double clicks store no row or column; the caller gets only the event kind.
    case NM_RCLICK:
      return Event::RightClick;
    case NM_DBLCLK:
      return Event::DoubleClick;
    // Every other notification from this list counts as handled.
    default:
      return Event::Handled;
  }
}

}  // namespace vantrel::win32
