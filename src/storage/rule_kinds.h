#pragma once
// What tells the two rule kinds apart where they are stored and carried: the table, its
// columns, the values a rule is written as and read from, and the list of a rule file that
// holds them. Code that is the same for both kinds is written once over these traits.
#include <vector>

#include "storage/rule_pack.h"
#include "storage/rule_tables.h"
#include "storage/rule_values.h"
#include "storage/rules.h"

namespace vantrel {

template <typename Rule>
struct RuleKindTraits;

template <>
struct RuleKindTraits<PopupRule> {
  using Values = PopupValues;
  static constexpr RuleKind kKind = RuleKind::Popup;
  static constexpr const char* kTable = kPopupTable;
  static constexpr const auto& kColumns = kPopupColumns;
  static PopupRule FromValues(const Values& values, RecordId record) { return PopupRuleFromValues(values, record); }
  static std::vector<PopupRule>& RulesOf(RulePack& pack) { return pack.popupRules; }
  static const std::vector<PopupRule>& RulesOf(const RulePack& pack) { return pack.popupRules; }
};

template <>
struct RuleKindTraits<ProcessRule> {
  using Values = ProcessValues;
  static constexpr RuleKind kKind = RuleKind::Process;
  static constexpr const char* kTable = kProcessTable;
  static constexpr const auto& kColumns = kProcessColumns;
  static ProcessRule FromValues(const Values& values, RecordId record) { return ProcessRuleFromValues(values, record); }
  static std::vector<ProcessRule>& RulesOf(RulePack& pack) { return pack.processRules; }
  static const std::vector<ProcessRule>& RulesOf(const RulePack& pack) { return pack.processRules; }
};

}  // namespace vantrel
