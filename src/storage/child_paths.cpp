/*
 * Keeps the path limits of a process rule's children as a list of name–path pairs sorted by name,
 * with a text form of '|'-separated pairs joined by '*'. Lookups and updates compare names through
 * FoldProcessName. Parsing and adding both end by sorting, so ChildPathsText writes the same text
 * for the same limits.
 */
#include "storage/child_paths.h"

#include <algorithm>

#include "platform/process_names.h"
#include "storage/child_entries.h"

namespace vantrel {

std::string ChildPathsText(const ChildPaths& paths) {
  std::string text;
  for (const ChildPath& child : paths) {
    // A separator goes before every piece except the first.
    if (!text.empty()) text += kEntrySeparator;
    (text += child.childName) += kChildPathSeparator;
    text += child.path;
  }
  return text;
}

ChildPaths ParseChildPaths(std::string_view text) {
  ChildPaths paths;
  for (const std::string& piece : SplitRuleText(text)) {
    const std::size_t bar = piece.find(kChildPathSeparator);
    // Skips pieces with no '|', an empty name or an empty path; a piece is split at its first '|'.
    if (bar == std::string::npos || bar == 0 || bar + 1 == piece.size()) continue;
    std::string name = piece.substr(0, bar);
    // When a name repeats, the first piece wins.
    if (FindChildPath(paths, name) != nullptr) continue;
    paths.push_back({std::move(name), piece.substr(bar + 1)});
  }
  SortChildPaths(paths);
  return paths;
}

const std::string* FindChildPath(const ChildPaths& paths, std::string_view childName) {
  const std::string folded = FoldProcessName(childName);
  for (const ChildPath& child : paths)
    if (FoldProcessName(child.childName) == folded) return &child.path;
  return nullptr;
}

void SetChildPath(ChildPaths& paths, std::string_view childName, const std::string& path) {
  const std::string folded = FoldProcessName(childName);
  const auto found = std::find_if(paths.begin(), paths.end(),
                                  [&](const ChildPath& child) { return FoldProcessName(child.childName) == folded; });
  // An empty path removes the limit; if the child has none, nothing changes.
  if (path.empty()) {
    if (found != paths.end()) paths.erase(found);
  } else if (found != paths.end()) {
    found->path = path;
  } else {
    // A new name is stored as given, and the sort that follows restores byte order.
    paths.push_back({std::string(childName), path});
    SortChildPaths(paths);
  }
}

// Sorts by raw bytes, not folded names, so "B.exe" comes before "a.exe".
void SortChildPaths(ChildPaths& paths) {
  std::sort(paths.begin(), paths.end(),
            [](const ChildPath& a, const ChildPath& b) { return a.childName < b.childName; });
}

ChildPaths PathsOfListedChildren(const ChildPaths& paths, std::string_view ruleText) {
  const std::vector<ChildEntry> entries = ParseRuleText(ruleText);
  ChildPaths kept;
  for (const ChildPath& child : paths) {
    const std::string folded = FoldProcessName(child.childName);
    // A path is kept when any entry names its child; kept paths stay in their existing order.
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const ChildEntry& entry) { return FoldProcessName(entry.childName) == folded; }))
      kept.push_back(child);
  }
  return kept;
}

}  // namespace vantrel
