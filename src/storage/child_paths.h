#pragma once
// Where a process rule's children may run: a child's process name with the one full path a
// rule ends it at. A child without a path is ended by its name alone, wherever it lives.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storage/rule_text_limits.h"

namespace vantrel {

struct ChildPath {
  std::string childName;  // as the rule text names it
  std::string path;       // the executable's full path
  bool operator==(const ChildPath&) const = default;
};
// Kept in the byte order of the names, so one set of limits has one stored text and two
// rules with the same limits compare equal however they were made.
using ChildPaths = std::vector<ChildPath>;
void SortChildPaths(ChildPaths& paths);

// As stored: "name|path" pieces joined by "*". Neither "|" nor "*" can be part of a
// Windows file name or path, so the text always splits back into what was written.
inline constexpr char kChildPathSeparator = '|';
// Room for a path of 255 characters for each of the entries a rule text may hold, and
// their names (which come from the rule text, 255 characters at most).
inline constexpr std::size_t kMaxChildPathsCharacters = kMaxRuleTextEntries * (255 + 2) + 255;

std::string ChildPathsText(const ChildPaths& paths);
// Pieces without a name or a path, and a name given again (letter case ignored, as
// process names compare), are passed over: they never came from this program.
ChildPaths ParseChildPaths(std::string_view text);

// The path the child of that name is limited to (ASCII letter case ignored); nullptr when
// it is not limited.
const std::string* FindChildPath(const ChildPaths& paths, std::string_view childName);

// Limits the child to `path`, or lifts its limit when `path` is empty.
void SetChildPath(ChildPaths& paths, std::string_view childName, const std::string& path);

// Only the paths of children the rule text still lists: an entry typed away takes its
// limit with it.
ChildPaths PathsOfListedChildren(const ChildPaths& paths, std::string_view ruleText);

}  // namespace vantrel
