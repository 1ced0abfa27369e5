#pragma once
// Rows of text cells and a selection: what a list view shows. The logic reads and rewrites
// it; the Win32 side shows it in an owner-data list view, so a rebuild neither flickers
// nor loses the scroll position.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/table_sorting.h"

namespace vantrel {

struct TableColumn {
  std::string title;
  int width = 0;  // pixels at 96 DPI; 0 hides the column while it still holds its text
  ColumnKind kind = ColumnKind::kText;  // how a click on its header sorts the rows
};

class TableModel {
 public:
  explicit TableModel(std::vector<TableColumn> columns);

  const std::vector<TableColumn>& Columns() const { return m_columns; }
  std::size_t RowCount() const { return m_rows.size(); }
  // "" for a row or column out of range.
  const std::string& Cell(std::size_t row, std::size_t column) const;
  const std::vector<std::string>& Row(std::size_t row) const { return m_rows.at(row); }

  void Clear();
  // Appends a row, padded or cut to the column count; gives its index.
  std::size_t AppendRow(std::vector<std::string> cells);
  void SetCell(std::size_t row, std::size_t column, std::string text);

  // -1 when no row is selected.
  int Selection() const { return m_selection; }
  void Select(int row);

  // Where a row was added since the last Clear (0 for the first): what it was drawn from
  // keeps that order whatever order the rows are shown in. -1 for no row.
  int SourceOf(int row) const;
  int SelectedSource() const { return SourceOf(m_selection); }

  // Sorts the rows as a click on the column's header asks (a second click on the same one
  // reverses); the selection stays on its row. The sort is kept through Clear, for the
  // rows drawn again: ApplySort puts them in its order.
  void SortBy(std::size_t column);
  void ApplySort();
  const std::optional<TableSort>& Sort() const { return m_sort; }

  // Grows with every change, so a view can tell whether it must repaint.
  std::uint64_t Revision() const { return m_revision; }

 private:
  std::vector<TableColumn> m_columns;
  std::vector<std::vector<std::string>> m_rows;
  std::vector<std::size_t> m_sources;  // per row, its place when it was added
  std::size_t m_added = 0;             // rows added since the last Clear
  std::optional<TableSort> m_sort;
  int m_selection = -1;
  std::uint64_t m_revision = 0;
};

}  // namespace vantrel
