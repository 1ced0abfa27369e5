/*
 * Builds the three list views' empty tables. TableOf pairs each title from texts.h with a width
 * and marks the listed columns as numbers, and each Make function sets one table's widths and
 * numeric columns. Both arrays share N in the template, so a width count that differs from the
 * title count fails to compile.
 */
#include "app/list_columns.h"

#include <initializer_list>
#include <vector>

#include "app/texts.h"
#include "process/residual_pass.h"

namespace vantrel {

namespace {

// Titles from texts.h, in the columns' order, each with its width.
template <std::size_t N>
TableModel TableOf(const char* const (&titles)[N], const int (&widths)[N],
                   std::initializer_list<std::size_t> numberColumns = {}) {
  std::vector<TableColumn> columns;
  for (std::size_t i = 0; i < N; ++i) columns.push_back({titles[i], widths[i]});
  // Each index must be below N, since columns[i] is not bounds-checked.
  for (std::size_t i : numberColumns) columns[i].kind = ColumnKind::kNumber;
  return TableModel(std::move(columns));
}

}  // namespace

TableModel MakePopupRuleTable() {
  static_assert(std::size(text::kPopupColumnTitles) == kPopupColumnCount);
  // Index 7, the record column, gets width 0 and is hidden.
  static constexpr int kWidths[] = {50, 165, 165, 165, 165, 165, 165, 0, 120, 80, 150, 60};
  return TableOf(text::kPopupColumnTitles, kWidths, {kPopupOrderColumn, kPopupRecordColumn, kPopupHitCountColumn});
}

TableModel MakeProcessRuleTable() {
  static_assert(std::size(text::kProcessColumnTitles) == kProcessColumnCount);
  static constexpr int kWidths[] = {50, 200, 200, 200, 380, 0, 80, 150, 60};
  return TableOf(text::kProcessColumnTitles, kWidths,
                 {kProcessOrderColumn, kProcessRecordColumn, kProcessHitCountColumn});
}

TableModel MakeResidualTable() {
  static_assert(std::size(text::kResidualColumnTitles) == kResidualColumnCount);
  static constexpr int kWidths[] = {50, 200, 200, 200, 380, 300};
  return TableOf(text::kResidualColumnTitles, kWidths);
}

}  // namespace vantrel
