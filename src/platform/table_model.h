#pragma once
// Rows of text cells and a selection: what a list view shows. The logic reads and rewrites
// it; the Win32 side shows it in an owner-data list view, so a rebuild neither flickers
// nor loses the scroll position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

struct TableColumn {
  std::string title;
  int width = 0;  // pixels at 96 DPI; 0 hides the column while it still holds its text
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

  // Grows with every change, so a view can tell whether it must repaint.
  std::uint64_t Revision() const { return m_revision; }

 private:
  std::vector<TableColumn> m_columns;
  std::vector<std::vector<std::string>> m_rows;
  int m_selection = -1;
  std::uint64_t m_revision = 0;
};

}  // namespace vantrel
