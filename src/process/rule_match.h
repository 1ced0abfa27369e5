#pragma once
// A process rule's entries against the running processes, as the import's review shows
// them before anything is stored.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/process_ports.h"
#include "storage/child_entries.h"

namespace vantrel {

// One entry of a rule text against the running processes.
struct ChildMatch {
  ChildEntry entry;
  bool lookedUp = false;         // false for a name no system call should take (name_checks.h)
  std::uint32_t processId = 0;   // the first process of that name in snapshot order; 0: none
  bool operator==(const ChildMatch&) const = default;
};

struct RuleMatch {
  bool mainRuns = false;  // a process of the main program's name runs
  std::vector<ChildMatch> children;  // in the entries' order
  bool operator==(const RuleMatch&) const = default;
};

// A rule (its main program's process name and its rule text) against a snapshot. Names
// are compared as the system compares file names here: ASCII letter case ignored.
RuleMatch MatchRuleText(std::string_view mainName, std::string_view ruleText,
                        const std::vector<ProcessEntry>& running);

}  // namespace vantrel
