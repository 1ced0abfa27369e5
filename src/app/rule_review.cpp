/*
 * Lists, for each rule, the concerns a reviewer should see, each tagged with the rule's 0-based
 * index. Popup rules are checked by window class against the shell's, the program's own and core
 * classes, then by source path. Process rules are matched against the given running processes to
 * judge each child they name, then their file path is checked. Concerns come out in rule order,
 * and within a rule in the order of the checks.
 */
#include "app/rule_review.h"

#include <unordered_set>

#include "app/texts.h"
#include "platform/name_checks.h"
#include "platform/path_kinds.h"
#include "platform/process_names.h"
#include "platform/protected_processes.h"
#include "platform/protected_windows.h"
#include "process/rule_match.h"

namespace vantrel {

namespace {

// The concern a rule's path raises, or nullptr. Mapped network drives are a property of
// the machine it runs on, so they are caught where the path is used, not here.
const char* PathConcern(const std::string& path, const char* network, const char* device) {
  // A path that fails the rule-path check is reported as invalid and is not classified further.
  if (CheckRulePath(path) != TextProblem::kNone) return text::kConcernBadPath;
  switch (ClassifyPath(path)) {
    case PathKind::kNetwork: return network;
    case PathKind::kDevice: return device;
    case PathKind::kLocal: return nullptr;
  }
  // Reached only if ClassifyPath returns a value outside the three cases.
  return nullptr;
}

}  // namespace

std::vector<RuleConcern> ReviewPopupRules(const std::vector<PopupRule>& rules) {
  std::vector<RuleConcern> concerns;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A rule with no class is checked as the empty name.
    const std::string className = rules[i].className.value_or("");
    if (IsShellWindowClass(className)) concerns.push_back({i, text::kConcernShellClass + ShownText(className)});
    if (IsOwnWindowClass(className)) concerns.push_back({i, text::kConcernOwnClass + ShownText(className)});
    if (IsCoreWindowClass(className)) concerns.push_back({i, text::kConcernCoreWindowClass + ShownText(className)});
    const std::string& path = rules[i].sourcePath;
    if (const char* concern = PathConcern(path, text::kConcernNetworkSource, text::kConcernDeviceSource))
      concerns.push_back({i, concern + ShownText(path)});
  }
  return concerns;
}

std::vector<RuleConcern> ReviewProcessRules(const std::vector<ProcessRule>& rules,
                                            const std::vector<ProcessEntry>& running) {
  std::vector<RuleConcern> concerns;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const ProcessRule& rule = rules[i];
    const RuleMatch match = MatchRuleText(rule.processName, rule.ruleText, running);
    std::unordered_set<std::string> named;  // each child once per rule
    for (const ChildMatch& found : match.children) {
      const std::string& child = found.entry.childName;
      // Children with an empty name are skipped, and names are folded before the set check, so two
      // spellings that fold alike give one concern.
      if (child.empty() || !named.insert(FoldProcessName(child)).second) continue;
      // The checks are exclusive, in this order: a name that was not looked up is flagged as
      // ignored, then a protected name, and only then a running child (nonzero id) while the main
      // program is absent.
      if (!found.lookedUp)
        concerns.push_back({i, text::kConcernIgnoredName + ShownText(child)});
      else if (IsProtectedProcessName(child))
        concerns.push_back({i, text::kConcernProtected + child});
      else if (!match.mainRuns && found.processId != 0)
        concerns.push_back({i, text::kConcernWouldEnd + child});
    }
    if (const char* concern = PathConcern(rule.path, text::kConcernNetworkPath, text::kConcernDevicePath))
      concerns.push_back({i, concern + ShownText(rule.path)});
  }
  return concerns;
}

}  // namespace vantrel
