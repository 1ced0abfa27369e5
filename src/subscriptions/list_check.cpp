/*
 * Decides whether a fetched subscription list is taken, and returns either its name and pop-up
 * rules or the text that says why not. CheckFetchedList runs the cheap byte cap first, then
 * CheckRulePack, then the list-only limits on kind, rule count and sizes. The top-level name comes
 * last, and ReadName parses it from the same bytes a second time. The first failing check gives
 * the only reason returned.
 */
#include "subscriptions/list_check.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "platform/name_checks.h"
#include "rulepacks/rule_import.h"
#include "storage/rule_pack.h"
#include "platform/list_fetcher.h"
#include "subscriptions/subscription_texts.h"

namespace vantrel {

// Counts from 1 for the user: index 0 gives the text for rule 1.
std::string RuleAt(std::size_t index) {
  return std::string(text::kFailRulePrefix) + std::to_string(index + 1) + text::kFailRuleSuffix;
}

namespace {

constexpr const char* kNameField = "name";

// The file's "name": absent, or text a stored value can hold.
std::optional<std::string> ReadName(std::string_view bytes, bool& bad) {
  // Reset first, so bad reflects only this call. An absent name returns nullopt with bad false,
  // unlike a name that is present but unusable.
  bad = false;
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception&) {
    bad = true;
    return std::nullopt;
  }
  const auto name = root.find(kNameField);
  // A missing name is no fault; the caller then stores "" for it.
  if (name == root.end()) return std::nullopt;
  if (!name->is_string()) {
    bad = true;
    return std::nullopt;
  }
  std::string value = name->get<std::string>();
  bool control = false;
  // Any byte below 0x20, or the DEL byte, refuses the name. Bytes from 0x80 up, as in multi-byte
  // text, pass.
  for (const char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) control = true;
  if (control || CharacterCount(value) > kRuleValueMaxCharacters) {
    bad = true;
    return std::nullopt;
  }
  return value;
}

// A size that names none would match no window, silently: a publisher's slip to report.
std::optional<std::string> SizeProblem(const std::vector<PopupRule>& rules) {
  // Reports only the first rule with an unreadable size, numbered from 1.
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (rules[i].size.unreadable) return RuleAt(i) + text::kFailBadSize + ShownText(*rules[i].size.unreadable);
  return std::nullopt;
}

}  // namespace

std::variant<CheckedList, std::string> CheckFetchedList(std::string_view bytes) {
  // Checked before any parsing, so an oversized body is never parsed.
  if (bytes.size() > kMaxListBytes) return std::string(text::kFailTooLarge);
  RulePackResult parsed = CheckRulePack(bytes);
  if (const auto* error = std::get_if<RulePackError>(&parsed)) return DescribeRulePackError(*error);
  RulePack& pack = std::get<RulePack>(parsed);
  // Ending processes stays a decision the user takes rule by rule.
  if (pack.kind != RuleKind::Popup) return std::string(text::kFailProcessKind);
  if (pack.popupRules.size() > kMaxSubscribedRules)
    return text::kFailTooManyRules + std::to_string(kMaxSubscribedRules) + text::kFailTooManyRulesEnd;
  if (auto problem = SizeProblem(pack.popupRules)) return *problem;
  bool badName = false;
  // Read after the rule checks, so a list with bad rules is refused for them rather than for its
  // name.
  std::optional<std::string> name = ReadName(bytes, badName);
  if (badName) return std::string(text::kFailBadName);
  return CheckedList{name.value_or(""), std::move(pack.popupRules)};
}

}  // namespace vantrel
