#pragma once
// Picking a rule's children from the running program: each process of its tree as the
// editor's list shows it, and the entries a tick adds to the rule text or a clear takes out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/editor_windows.h"
#include "process/process_tree.h"
#include "storage/child_paths.h"

namespace vantrel {

// One process of the tree, as read when the list was filled.
struct ChildCandidate {
  std::uint32_t processId = 0;
  std::string name;         // executable file name
  std::string path;         // full path; "" when it could not be read
  std::string description;  // the executable's FileDescription; "" when none
  int depth = 1;
  bool isProtected = false;  // no rule may end it (protected_processes.h)
};

// The label an entry picked from the list gets: the file description, without what the
// rule text's syntax would read as separators, else the process name.
std::string EntryLabel(const ChildCandidate& child);

// Whether the rule text has an entry for that process name (ASCII letter case ignored).
bool RuleTextLists(std::string_view ruleText, std::string_view childName);
// The text with "label：name" added after the last entry; unchanged when it lists the name.
std::string WithChildEntry(std::string_view ruleText, const std::string& label, const std::string& childName);
// The text without the entries of that name; every other entry, typed or picked, as it was.
std::string WithoutChildEntries(std::string_view ruleText, std::string_view childName);

// The rows the list shows: ticked when the rule text lists the child, its limit box ticked
// when the child is limited to a path.
std::vector<ChildRow> ChildRows(const std::vector<ChildCandidate>& children, std::string_view ruleText,
                                const ChildPaths& paths);

}  // namespace vantrel
