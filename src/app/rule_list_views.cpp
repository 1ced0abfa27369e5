/*
 * Fills the two rule tables from the loaded rules, and patches single rows when hits change.
 * ShowPopupRules and ShowProcessRules clear the table, append one row per rule in rule order and
 * sort once at the end. The hit updates find their row by the record column, so they work under
 * whatever sort is applied, and they leave the re-sort to the caller.
 */
#include "app/rule_list_views.h"

#include <string>
#include <utility>
#include <vector>

#include "app/list_columns.h"
#include "app/texts.h"
#include "platform/path_kinds.h"
#include "storage/rule_values.h"

namespace vantrel {

const char* EnabledCell(bool enabled) { return enabled ? text::kEnabledCell : text::kDisabledCell; }

std::string MatchCell(const PopupRule& rule) {
  // Any kind other than a title pattern or a program falls to the exact text.
  std::string cell = rule.match == MatchKind::kTitlePattern ? text::kMatchCellPattern
                     : rule.match == MatchKind::kProgram    ? text::kMatchCellProgram
                                                            : text::kMatchCellExact;
  if (rule.requireSource) cell += text::kMatchCellSourceOnly;
  return cell;
}

void ShowPopupRules(const PopupRules& rules, const VersionInfo& versions, TableModel& table,
                    const FileSystem* files) {
  table.Clear();
  for (const PopupRule& rule : rules.All()) {
    // Indexes 0 to 4 of these values go to the title, class, size, action and source columns, in
    // that order.
    PopupValues values = ValuesOf(rule);
    std::vector<std::string> cells(kPopupColumnCount);
    // The number comes from the row count before the append, so the first rule gets 1 and the
    // second 2, in the rules' order before any sort.
    cells[kPopupOrderColumn] = std::to_string(table.RowCount() + 1);
    // A program rule keeps the captured title but takes any: the cell says so.
    cells[kPopupTitleColumn] = rule.match == MatchKind::kProgram ? std::string(text::kAnyTitleCell) : std::move(values[0]);
    cells[kPopupClassColumn] = std::move(values[1]);
    cells[kPopupSizeColumn] = std::move(values[2]);
    cells[kPopupActionColumn] = std::move(values[3]);
    // The description is read from the file only when MayOpenToShow allows it; otherwise the cell
    // stays empty rather than reaching the path.
    cells[kPopupDescriptionColumn] =
        MayOpenToShow(rule.sourcePath, files) ? versions.FileDescription(rule.sourcePath) : "";
    cells[kPopupSourceColumn] = std::move(values[4]);
    cells[kPopupRecordColumn] = std::to_string(rule.record);
    cells[kPopupMatchColumn] = MatchCell(rule);
    cells[kPopupHitCountColumn] = std::to_string(rule.hits.count);
    cells[kPopupLastHitColumn] = rule.hits.last;
    cells[kPopupEnabledColumn] = EnabledCell(rule.enabled);
    table.AppendRow(std::move(cells));
  }
  // Sorted once after every row is in, so the chosen column order is applied over the fresh rows.
  table.ApplySort();
}

void ShowProcessRules(const ProcessRules& rules, TableModel& table) {
  table.Clear();
  for (const ProcessRule& rule : rules.All()) {
    std::vector<std::string> cells(kProcessColumnCount);
    cells[kProcessOrderColumn] = std::to_string(table.RowCount() + 1);
    cells[kRuleTitleColumn] = rule.title;
    cells[kRuleMainNameColumn] = rule.processName;
    cells[kRuleTextColumn] = rule.ruleText;
    cells[kRulePathColumn] = rule.path;
    cells[kProcessRecordColumn] = std::to_string(rule.record);
    cells[kProcessHitCountColumn] = std::to_string(rule.hits.count);
    cells[kProcessLastHitColumn] = rule.hits.last;
    cells[kProcessEnabledColumn] = EnabledCell(rule.enabled);
    table.AppendRow(std::move(cells));
  }
  table.ApplySort();
}

namespace {

// The row showing the rule stored under `record`, found by the record column: rows may be
// sorted in any order.
void ShowHits(TableModel& table, std::size_t recordColumn, std::size_t countColumn, std::size_t lastColumn,
              const RuleHits& hits, RecordId record) {
  // The record is compared as the decimal text the record column holds: record 42 matches the cell
  // "42".
  const std::string wanted = std::to_string(record);
  for (std::size_t row = 0; row < table.RowCount(); ++row) {
    if (table.Cell(row, recordColumn) != wanted) continue;
    table.SetCell(row, countColumn, std::to_string(hits.count));
    table.SetCell(row, lastColumn, hits.last);
    // Only the first matching row is updated; a record that has no row changes nothing.
    return;
  }
}

}  // namespace

void ShowPopupRuleHits(const PopupRule& rule, TableModel& table) {
  ShowHits(table, kPopupRecordColumn, kPopupHitCountColumn, kPopupLastHitColumn, rule.hits, rule.record);
}

void ShowProcessRuleHits(const ProcessRule& rule, TableModel& table) {
  ShowHits(table, kProcessRecordColumn, kProcessHitCountColumn, kProcessLastHitColumn, rule.hits, rule.record);
}

}  // namespace vantrel
