#pragma once
// An owner-data report list view over a TableModel: it asks the model for each visible
// cell, so a rebuild is a count change and a repaint, never a delete and re-insert.
#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/table_model.h"

namespace vantrel::win32 {

class TableView {
 public:
  TableView() = default;
  // `emptyHint` is the grey line an empty list shows in place of rows.
  void Create(HWND parent, int id, const TableModel& model, HFONT font, const char* emptyHint);
  HWND Handle() const { return m_hwnd; }

  // The model changed: new row count, same scroll position, selection as the model has it.
  void Refresh();
  // The columns at `dpi`, fitted to the list's present width.
  void ApplyDpi(int dpi);
  enum class Event { NotOurs, Handled, RightClick, DoubleClick, HeaderClick, CellClick };
  // Decodes the list view's notifications; clicks are left to the caller.
  Event HandleNotify(NMHDR* header, TableModel& model);
  // The column whose header the last HeaderClick was on.
  std::size_t ClickedColumn() const { return m_clickedColumn; }
  // The row (as shown) and column of the cell the last CellClick was on.
  int ClickedRow() const { return m_clickedRow; }
  std::size_t ClickedCellColumn() const { return m_clickedCellColumn; }

 private:
  static LRESULT CALLBACK PaintHint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self) noexcept;
  void DrawEmptyHint() const;

  HWND m_hwnd = nullptr;
  std::wstring m_emptyHint;
  const TableModel* m_model = nullptr;
  std::size_t m_clickedColumn = 0;
  int m_clickedRow = -1;
  std::size_t m_clickedCellColumn = 0;
  std::wstring m_cellText;  // kept alive until the list view asks for the next cell
};

}  // namespace vantrel::win32
