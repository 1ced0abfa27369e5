/*
 * Builds the table the hook inside other programs reads: HeldBackRulesOf walks the rules in list
 * order, keeps only those the hook can decide alone, and hands each one's class, title, action and
 * size to HeldBackRuleOf, which refuses the shell's and the program's own classes and folds the
 * texts with `fold`.
 */
#include "popup/held_back_rules.h"

#include "platform/protected_windows.h"

namespace vantrel {


std::optional<HeldBackRule> HeldBackRuleOf(std::string_view className, std::optional<std::string_view> title,
                                           HeldBackAction action, std::optional<std::pair<int, int>> size,
                                           const FoldText& fold) {
  if (className.empty() || IsShellWindowClass(className) || IsOwnWindowClass(className)) return std::nullopt;
  HeldBackRule rule;
  rule.foldedClass = fold(std::string(className));
  if (title) rule.foldedTitle = fold(std::string(*title));
  rule.action = action;
  rule.size = size;
  return rule;
}

std::vector<HeldBackRule> HeldBackRulesOf(const PopupRules& rules, const FoldText& fold) {
  std::vector<HeldBackRule> held;
  for (const PopupRule& rule : rules.All()) {
    const PopupLookup lookup = LookupOf(rule);
    // Skips rules that are disabled or name no target, have no class, match other than exactly,
    // are limited to their source, or have an unreadable size.
    if (!rule.enabled || !rule.NamesTarget() || !lookup.className || rule.match != MatchKind::kExact || rule.requireSource ||
        rule.size.unreadable)
      continue;
    std::optional<std::pair<int, int>> size;
    if (rule.size.exact) size = std::pair{rule.size.exact->width, rule.size.exact->height};
    // Every action other than hide becomes close.
    const HeldBackAction action = rule.action == PopupAction::kHide ? HeldBackAction::kHide : HeldBackAction::kClose;
    std::optional<std::string_view> title;
    if (lookup.title) title = *lookup.title;
    if (std::optional<HeldBackRule> heldRule = HeldBackRuleOf(*lookup.className, title, action, size, fold))
      held.push_back(std::move(*heldRule));
  }
  return held;
}

}  // namespace vantrel
