/*
 * Splits a process rule's text into entries at '*', and splits each entry into a label and a child
 * name at colons of either kind. ParseRuleText chains SplitRuleText and ParseChildEntry.
 * ResidualEntries scans the text itself so it can skip empty entries and stop at the entry cap.
 * EntriesWithoutProcess reuses the split to list the entries whose name part is empty.
 */
#include "storage/child_entries.h"

#include <algorithm>

#include "storage/rule_text_limits.h"

namespace vantrel {

std::string TextBeforeFirst(std::string_view text, std::string_view separator) {
  const std::size_t at = text.find(separator);
  // Example: ("a:b:c", ":") gives "a"; the separator itself is excluded.
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

std::string TextAfterLast(std::string_view text, std::string_view separator) {
  const std::size_t at = text.rfind(separator);
  // Adding separator.size() handles multi-byte separators. Example: ("a:b:c", ":") gives "c".
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + separator.size()));
}

std::vector<std::string> SplitRuleText(std::string_view ruleText) {
  std::vector<std::string> entries;
  if (ruleText.empty()) return entries;
  std::size_t from = 0;
  // Trace: "a*b*" gives "a", "b" (the trailing empty piece is dropped); "*a" gives "", "a".
  for (std::size_t star = ruleText.find(kEntrySeparator); star != std::string_view::npos;
       star = ruleText.find(kEntrySeparator, from)) {
    entries.emplace_back(ruleText.substr(from, star - from));
    from = star + 1;
  }
  if (from < ruleText.size()) entries.emplace_back(ruleText.substr(from));
  return entries;
}

ChildEntry ParseChildEntry(std::string_view entry) {
  const std::size_t firstFull = entry.find(kChildSeparator);
  const std::size_t firstAscii = entry.find(kAsciiChildSeparator);
  // An entry with no colon of either kind gives both fields empty.
  if (firstFull == std::string_view::npos && firstAscii == std::string_view::npos) return {};
  // The missing kind's npos is never the smaller value, so min picks the colon that is actually
  // present.
  const std::size_t first = std::min(firstFull, firstAscii);
  const std::size_t lastFull = entry.rfind(kChildSeparator);
  const std::size_t lastAscii = entry.rfind(kAsciiChildSeparator);
  // npos is the largest value, so a kind that is missing must not win the comparison.
  std::size_t nameStart = 0;
  if (lastFull != std::string_view::npos) nameStart = lastFull + kChildSeparator.size();
  if (lastAscii != std::string_view::npos) nameStart = std::max(nameStart, lastAscii + 1);
  // Example: "标签：x:y.exe" gives the label "标签" (up to the full-width colon) and the name "y.exe"
  // (after the last, ASCII, colon).
  return {std::string(entry.substr(0, first)), std::string(entry.substr(nameStart))};
}

std::vector<ChildEntry> ParseRuleText(std::string_view ruleText) {
  std::vector<ChildEntry> entries;
  for (const std::string& entry : SplitRuleText(ruleText)) entries.push_back(ParseChildEntry(entry));
  return entries;
}

std::vector<ChildEntry> ResidualEntries(std::string_view ruleText) {
  std::vector<ChildEntry> entries;
  std::size_t from = 0;
  // The cap counts only the non-empty entries produced.
  while (entries.size() < kMaxRuleTextEntries) {
    // Example: "**a**b" gives "a", "b".
    from = ruleText.find_first_not_of(kEntrySeparator, from);  // a run of "*" holds only empty entries
    if (from == std::string_view::npos) break;
    std::size_t star = ruleText.find(kEntrySeparator, from);
    if (star == std::string_view::npos) star = ruleText.size();
    entries.push_back(ParseChildEntry(ruleText.substr(from, star - from)));
    // Leaving from on the star is safe, because the next find_first_not_of steps past it.
    from = star;
  }
  return entries;
}

std::vector<std::string> EntriesWithoutProcess(std::string_view ruleText) {
  std::vector<std::string> nameless;
  for (const std::string& entry : SplitRuleText(ruleText))
    if (ParseChildEntry(entry).childName.empty()) nameless.push_back(entry);
  return nameless;
}

}  // namespace vantrel
