#include "platform/table_model.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vantrel {

namespace {
const std::string kEmpty;
}

TableModel::TableModel(std::vector<TableColumn> columns) : m_columns(std::move(columns)) {}

const std::string& TableModel::Cell(std::size_t row, std::size_t column) const {
  if (row >= m_rows.size() || column >= m_rows[row].size()) return kEmpty;
  return m_rows[row][column];
}

void TableModel::Clear() {
  m_rows.clear();
  m_sources.clear();
  m_added = 0;
  m_selection = -1;
  ++m_revision;
}

std::size_t TableModel::AppendRow(std::vector<std::string> cells) {
  cells.resize(m_columns.size());
  m_sources.push_back(m_added++);
  m_rows.push_back(std::move(cells));
  ++m_revision;
  return m_rows.size() - 1;
}

void TableModel::SetCell(std::size_t row, std::size_t column, std::string text) {
  if (row >= m_rows.size() || column >= m_columns.size()) return;
  m_rows[row][column] = std::move(text);
  ++m_revision;
}

void TableModel::Select(int row) {
  m_selection = (row >= 0 && static_cast<std::size_t>(row) < m_rows.size()) ? row : -1;
}

int TableModel::SourceOf(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= m_sources.size()) return -1;
  return static_cast<int>(m_sources[static_cast<std::size_t>(row)]);
}

void TableModel::SortBy(std::size_t column) {
  if (column >= m_columns.size()) return;
  m_sort = SortAfterClick(m_sort ? &*m_sort : nullptr, column);
  ApplySort();
}

void TableModel::ApplySort() {
  if (!m_sort) return;
  const TableSort sort = *m_sort;
  const ColumnKind kind = m_columns[sort.column].kind;
  std::vector<std::size_t> order(m_rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Ties keep the order the rows were added in, whichever way the sort runs.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::string& x = m_rows[a][sort.column];
    const std::string& y = m_rows[b][sort.column];
    const bool before = sort.descending ? CellBefore(y, x, kind) : CellBefore(x, y, kind);
    const bool after = sort.descending ? CellBefore(x, y, kind) : CellBefore(y, x, kind);
    if (before != after) return before;
    return m_sources[a] < m_sources[b];
  });
  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> sources;
  rows.reserve(order.size());
  sources.reserve(order.size());
  int selection = -1;
  for (std::size_t at = 0; at < order.size(); ++at) {
    if (static_cast<int>(order[at]) == m_selection) selection = static_cast<int>(at);
    rows.push_back(std::move(m_rows[order[at]]));
    sources.push_back(m_sources[order[at]]);
  }
  m_rows = std::move(rows);
  m_sources = std::move(sources);
  m_selection = selection;
  ++m_revision;
}

}  // namespace vantrel
