#pragma once
// The order a clicked column header gives a list's rows: numbers by value, texts by their
// bytes (UTF-8 sorts as its code points), rows that tie in the order they were added.
#include <cstddef>
#include <string>
#include <vector>

namespace vantrel {

enum class ColumnKind { kText, kNumber };

struct TableSort {
  std::size_t column = 0;
  bool descending = false;
  bool operator==(const TableSort&) const = default;
};

// The sort after a click on `column`'s header: a first click sorts up, a click on the
// header already sorted by reverses it.
TableSort SortAfterClick(const TableSort* current, std::size_t column);

// Whether row a's cell comes before row b's. A number column puts cells that hold no whole
// number (an empty one) before every number, as the smallest; reversing a sort reverses
// that too.
bool CellBefore(const std::string& a, const std::string& b, ColumnKind kind);

}  // namespace vantrel
