/*
 * Matches one process rule against a process snapshot. The rule text is parsed into child entries,
 * and the main program's name and each acceptable child name are looked up in the snapshot.
 */
#include "process/rule_match.h"

#include <utility>

#include "platform/name_checks.h"
#include "platform/process_names.h"

namespace vantrel {

RuleMatch MatchRuleText(std::string_view mainName, std::string_view ruleText,
                        const std::vector<ProcessEntry>& running) {
  // Scans the snapshot in order and returns the first matching id. A result of 0 means not found,
  // so a process whose id is 0 counts as absent.
  const auto firstOf = [&](std::string_view name) -> std::uint32_t {
    const std::string folded = FoldProcessName(name);
    for (const ProcessEntry& process : running)
      if (FoldProcessName(process.exeName) == folded) return process.processId;
    return 0;
  };
  RuleMatch match;
  match.mainRuns = firstOf(mainName) != 0;
  for (ChildEntry& entry : ParseRuleText(ruleText)) {
    ChildMatch child;
    child.lookedUp = CheckProcessName(entry.childName) == TextProblem::kNone;
    // A name that fails CheckProcessName is never compared and keeps processId 0.
    if (child.lookedUp) child.processId = firstOf(entry.childName);
    child.entry = std::move(entry);
    match.children.push_back(std::move(child));
  }
  return match;
}

}  // namespace vantrel
