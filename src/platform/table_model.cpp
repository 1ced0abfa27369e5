#include "platform/table_model.h"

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
  m_selection = -1;
  ++m_revision;
}

std::size_t TableModel::AppendRow(std::vector<std::string> cells) {
  cells.resize(m_columns.size());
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

}  // namespace vantrel
