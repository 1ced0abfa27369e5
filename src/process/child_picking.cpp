/*
 * Turns the processes of a program's tree into the editor's child rows and edits rule text by
 * child name. EntryLabel builds the label a tick inserts, WithChildEntry and WithoutChildEntries
 * add or take out entries, and RuleTextLists compares names through FoldProcessName, the test that
 * ChildRows and WithChildEntry both rely on.
 */
#include "process/child_picking.h"

#include "platform/process_names.h"
#include "process/process_texts.h"
#include "storage/child_entries.h"

namespace vantrel {

std::string EntryLabel(const ChildCandidate& child) {
  std::string label;
  for (std::size_t i = 0; i < child.description.size();) {
    // kChildSeparator can span several bytes, so it is matched and skipped as a whole before
    // single bytes are looked at.
    if (child.description.compare(i, kChildSeparator.size(), kChildSeparator) == 0) {
      i += kChildSeparator.size();
      continue;
    }
    const char c = child.description[i++];
    const bool separator = c == kEntrySeparator || c == kAsciiChildSeparator;
    // Besides both separators, control bytes below 0x20 and DEL are dropped; bytes of 0x80 and up
    // pass, so multibyte UTF-8 text survives.
    if (!separator && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) label += c;
  }
  const std::size_t first = label.find_first_not_of(' ');
  // A description that is empty, or left with only spaces, falls back to the process name.
  if (first == std::string::npos) return child.name;
  return label.substr(first, label.find_last_not_of(' ') - first + 1);
}

bool RuleTextLists(std::string_view ruleText, std::string_view childName) {
  const std::string wanted = FoldProcessName(childName);
  for (const ChildEntry& entry : ParseRuleText(ruleText))
    if (!entry.childName.empty() && FoldProcessName(entry.childName) == wanted) return true;
  return false;
}

std::string WithChildEntry(std::string_view ruleText, const std::string& label, const std::string& childName) {
  if (RuleTextLists(ruleText, childName)) return std::string(ruleText);
  std::string text(ruleText);
  // A separator goes in only between entries: an empty text gets none, nor does one already ending
  // in kEntrySeparator.
  if (!text.empty() && text.back() != kEntrySeparator) text += kEntrySeparator;
  return text + label + std::string(kChildSeparator) + childName;
}

std::string WithoutChildEntries(std::string_view ruleText, std::string_view childName) {
  const std::string wanted = FoldProcessName(childName);
  std::string text;
  for (const std::string& entry : SplitRuleText(ruleText)) {
    const std::string name = ParseChildEntry(entry).childName;
    if (!name.empty() && FoldProcessName(name) == wanted) continue;
    if (!text.empty()) text += kEntrySeparator;
    text += entry;
  }
  return text;
}

std::vector<ChildRow> ChildRows(const std::vector<ChildCandidate>& children, std::string_view ruleText,
                                const ChildPaths& paths) {
  std::vector<ChildRow> rows;
  for (const ChildCandidate& child : children) {
    ChildRow row;
    row.name = child.name;
    row.path = child.path;
    row.description = child.description;
    row.depth = child.depth;
    row.picked = RuleTextLists(ruleText, child.name);
    // The limit box is ticked only for a picked child that also has a path in `paths`.
    row.limited = row.picked && FindChildPath(paths, child.name) != nullptr;
    if (child.isProtected) row.protectedTip = text::kChildProtectedTip;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vantrel
