/*
 * Reviews pop-up and process rules before they are imported and returns typed concerns, each tied
 * to a rule index. Pop-up rules are checked by window class against the shell, own and core-window
 * lists, then by source path. Process rules are first run through MatchRuleText against the
 * caller's snapshot; each distinct child is then classified, and the file path is checked last.
 * AddPathConcern serves both kinds: the caller passes in the network and device kinds to report.
 * NamesProtected and DescribeRuleConcern map a concern kind to a flag or to display text.
 */
#include "rulepacks/rule_review.h"

#include <unordered_set>

#include "platform/name_checks.h"
#include "platform/path_kinds.h"
#include "platform/process_names.h"
#include "platform/protected_processes.h"
#include "platform/protected_windows.h"
#include "process/rule_match.h"
#include "rulepacks/rulepack_texts.h"

namespace vantrel {

namespace {

// The concern a rule's path raises, if any. Mapped network drives are a property of the
// machine it runs on, so they are caught where the path is used, not here.
void AddPathConcern(std::vector<RuleConcern>& concerns, std::size_t index, const std::string& path,
                    ConcernKind network, ConcernKind device) {
  // An unusable path yields only kBadPath; the early return keeps it from also being classified as
  // network or device.
  if (CheckRulePath(path) != TextProblem::kNone) {
    concerns.push_back({index, ConcernKind::kBadPath, path});
    return;
  }
  switch (ClassifyPath(path)) {
    case PathKind::kNetwork: concerns.push_back({index, network, path}); return;
    case PathKind::kDevice: concerns.push_back({index, device, path}); return;
    // A local path raises no concern.
    case PathKind::kLocal: return;
  }
}

}  // namespace

bool NamesProtected(ConcernKind kind) {
  switch (kind) {
    case ConcernKind::kShellClass:
    case ConcernKind::kOwnClass:
    case ConcernKind::kCoreWindowClass:
    case ConcernKind::kProtectedChild:
      return true;
    // Network, device, bad-path, ignored-name and would-end concerns fall here and report false.
    default:
      return false;
  }
}

std::string DescribeRuleConcern(const RuleConcern& concern) {
  using namespace text;
  switch (concern.kind) {
    // Subjects pass through ShownText before display, except for the two child cases below.
    case ConcernKind::kShellClass: return kConcernShellClass + ShownText(concern.subject);
    case ConcernKind::kOwnClass: return kConcernOwnClass + ShownText(concern.subject);
    case ConcernKind::kCoreWindowClass: return kConcernCoreWindowClass + ShownText(concern.subject);
    case ConcernKind::kNetworkSource: return kConcernNetworkSource + ShownText(concern.subject);
    case ConcernKind::kDeviceSource: return kConcernDeviceSource + ShownText(concern.subject);
    case ConcernKind::kBadPath: return kConcernBadPath + ShownText(concern.subject);
    case ConcernKind::kIgnoredChildName: return kConcernIgnoredName + ShownText(concern.subject);
    // A protected or running child's name was looked up, so it is shown as it stands.
    case ConcernKind::kProtectedChild: return kConcernProtected + concern.subject;
    case ConcernKind::kWouldEndNow: return kConcernWouldEnd + concern.subject;
    case ConcernKind::kNetworkPath: return kConcernNetworkPath + ShownText(concern.subject);
    case ConcernKind::kDevicePath: return kConcernDevicePath + ShownText(concern.subject);
  }
  // Reached only for a value outside the listed enumerators; then only the subject is shown.
  return ShownText(concern.subject);
}

std::vector<RuleConcern> ReviewPopupRules(const std::vector<PopupRule>& rules) {
  std::vector<RuleConcern> concerns;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A rule with no class is checked as empty text.
    const std::string className = rules[i].className.value_or("");
    // The three class checks are independent, so one class can raise more than one concern.
    if (IsShellWindowClass(className)) concerns.push_back({i, ConcernKind::kShellClass, className});
    if (IsOwnWindowClass(className)) concerns.push_back({i, ConcernKind::kOwnClass, className});
    if (IsCoreWindowClass(className)) concerns.push_back({i, ConcernKind::kCoreWindowClass, className});
    // The path concern comes after the class concerns, so a rule's concerns stay grouped in this
    // order.
    AddPathConcern(concerns, i, rules[i].sourcePath, ConcernKind::kNetworkSource, ConcernKind::kDeviceSource);
  }
  return concerns;
}

std::vector<RuleConcern> ReviewProcessRules(const std::vector<ProcessRule>& rules,
                                            const std::vector<ProcessEntry>& running) {
  std::vector<RuleConcern> concerns;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const ProcessRule& rule = rules[i];
    const RuleMatch match = MatchRuleText(rule.processName, rule.ruleText, running);
    // Holds folded names, so "A.exe" and "a.exe" in one rule give a single concern, for the first
    // of them.
    std::unordered_set<std::string> named;  // each child once per rule
    for (const ChildMatch& found : match.children) {
      const std::string& child = found.entry.childName;
      // An empty child name is skipped before it is inserted, so it is never reported here.
      if (child.empty() || !named.insert(FoldProcessName(child)).second) continue;
      // The else-if chain gives each child at most one concern. Protection is tested first, so a
      // protected child that is running is reported as protected, not as would-end. kWouldEndNow
      // needs both the main program absent and the child found.
      if (!found.lookedUp)
        concerns.push_back({i, ConcernKind::kIgnoredChildName, child});
      else if (IsProtectedProcessName(child))
        concerns.push_back({i, ConcernKind::kProtectedChild, child});
      else if (!match.mainRuns && found.processId != 0)
        concerns.push_back({i, ConcernKind::kWouldEndNow, child});
    }
    // The path is checked after all of the rule's children.
    AddPathConcern(concerns, i, rule.path, ConcernKind::kNetworkPath, ConcernKind::kDevicePath);
  }
  return concerns;
}

}  // namespace vantrel
