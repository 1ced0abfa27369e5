#pragma once
// Which pop-up rules the hook inside other programs may act on: those that name a class
// (the hook looks its window up by class, and a class in no rule costs it nothing) that is
// not the shell's or the program's own.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/held_back_table.h"
#include "popup/popup_match.h"

namespace vantrel {

// One rule from plain values: its class, its title (none: any title), its action and its
// size (none: any size), folded with `fold`. None when the hook must leave the rule to the
// program: no class, or a class of the shell or of the program itself.
std::optional<HeldBackRule> HeldBackRuleOf(std::string_view className, std::optional<std::string_view> title,
                                           HeldBackAction action, std::optional<std::pair<int, int>> size,
                                           const FoldText& fold);

// The pop-up rules, in list order, through HeldBackRuleOf. Left out: a rule whose size no
// window can have (no pass would act on its window either), and a title-pattern or program
// rule or one limited to its program, which the hook cannot decide: the event's turn does.
std::vector<HeldBackRule> HeldBackRulesOf(const PopupRules& rules, const FoldText& fold);

}  // namespace vantrel
