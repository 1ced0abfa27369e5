#include "platform/table_sorting.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace vantrel {

namespace {

std::optional<std::int64_t> NumberIn(const std::string& cell) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (cell.empty() || error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
  return value;
}

}  // namespace

TableSort SortAfterClick(const TableSort* current, std::size_t column) {
  if (current != nullptr && current->column == column) return {column, !current->descending};
  return {column, false};
}

bool CellBefore(const std::string& a, const std::string& b, ColumnKind kind) {
  if (kind == ColumnKind::kNumber) {
    const auto x = NumberIn(a);
    const auto y = NumberIn(b);
    if (x && y) return *x < *y;
    if (x || y) return !x;  // a cell without a number first
  }
  return a < b;
}

}  // namespace vantrel
