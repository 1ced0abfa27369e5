/*
 * Splits a rule text into entries at kEntrySeparator, and each entry into a label before the first
 * kChildSeparator and a child name after the last one; an entry without kChildSeparator parses
 * with both halves empty.
 */
#include "process/child_entries.h"

namespace vantrel {

std::string TextBeforeFirst(std::string_view text, std::string_view separator) {
  const std::size_t at = text.find(separator);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string TextAfterLast(std::string_view text, std::string_view separator) {
  const std::size_t at = text.rfind(separator);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + separator.size()));
}

std::vector<std::string> SplitRuleText(std::string_view ruleText) {
  std::vector<std::string> entries;
  if (ruleText.empty()) return entries;
  std::size_t from = 0;
  // Pieces between two adjacent separators are kept as empty entries, and a leading separator
  // gives an empty first entry; `from` steps one byte past each match, so kEntrySeparator is a
  // single character.
  for (std::size_t star = ruleText.find(kEntrySeparator); star != std::string_view::npos;
       star = ruleText.find(kEntrySeparator, from)) {
    entries.emplace_back(ruleText.substr(from, star - from));
    from = star + 1;
  }
  // A trailing separator adds no empty last entry, so a text ending in one splits like the same
  // text without it.
  if (from < ruleText.size()) entries.emplace_back(ruleText.substr(from));
  return entries;
}

ChildEntry ParseChildEntry(std::string_view entry) {
  return {TextBeforeFirst(entry, kChildSeparator), TextAfterLast(entry, kChildSeparator)};
}

std::vector<ChildEntry> ParseRuleText(std::string_view ruleText) {
  std::vector<ChildEntry> entries;
  for (const std::string& entry : SplitRuleText(ruleText)) entries.push_back(ParseChildEntry(entry));
  return entries;
}

}  // namespace vantrel
