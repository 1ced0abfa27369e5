#include "popup/held_back_rules.h"

#include <charconv>

#include "platform/protected_windows.h"
#include "popup/popup_texts.h"
#include "storage/rule_lists.h"

namespace vantrel {

namespace {

// "W x H" exactly as a window's size is written: the numbers read back to the same text.
std::optional<std::pair<int, int>> ParseSizeText(const std::string& text) {
  const std::size_t x = text.find(" x ");
  if (x == std::string::npos) return std::nullopt;
  int width = 0, height = 0;
  const char* begin = text.data();
  const auto [wEnd, wErr] = std::from_chars(begin, begin + x, width);
  const auto [hEnd, hErr] = std::from_chars(begin + x + 3, begin + text.size(), height);
  if (wErr != std::errc() || hErr != std::errc() || wEnd != begin + x || hEnd != begin + text.size())
    return std::nullopt;
  if (WindowSizeText({0, 0, width, height}) != text) return std::nullopt;
  return std::pair{width, height};
}

}  // namespace

std::optional<HeldBackRule> HeldBackRuleOf(std::string_view className, std::optional<std::string_view> title,
                                           HeldBackAction action, std::optional<std::pair<int, int>> size,
                                           const FoldText& fold) {
  if (className.empty() || IsShellWindowClass(className) || IsOwnWindowClass(className)) return std::nullopt;
  HeldBackRule rule;
  rule.foldedClass = fold(std::string(className));
  if (title) rule.foldedTitle = fold(std::string(*title));
  rule.action = action;
  rule.size = size;
  return rule;
}

std::vector<HeldBackRule> HeldBackRulesOfList(const TableModel& list, const FoldText& fold) {
  std::vector<HeldBackRule> rules;
  for (std::size_t row = 0; row < list.RowCount(); ++row) {
    const PopupRuleCells cells = ReadRuleRow(list, row);
    const PopupLookup lookup = LookupOfCells(cells.title, cells.className);
    if (!lookup.NamesTarget() || !lookup.className) continue;
    std::optional<std::pair<int, int>> size;
    if (cells.sizeText != text::kAnySize) {
      size = ParseSizeText(cells.sizeText);
      if (!size) continue;
    }
    const HeldBackAction action = cells.action == text::kActionHide ? HeldBackAction::kHide : HeldBackAction::kClose;
    std::optional<std::string_view> title;
    if (lookup.title) title = *lookup.title;
    if (std::optional<HeldBackRule> rule = HeldBackRuleOf(*lookup.className, title, action, size, fold))
      rules.push_back(std::move(*rule));
  }
  return rules;
}

}  // namespace vantrel
