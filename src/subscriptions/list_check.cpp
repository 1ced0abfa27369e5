#include "subscriptions/list_check.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "platform/name_checks.h"
#include "platform/path_kinds.h"
#include "platform/protected_windows.h"
#include "storage/rule_pack.h"
#include "platform/list_fetcher.h"
#include "subscriptions/subscription_texts.h"

namespace vantrel {

namespace {

constexpr const char* kNameField = "name";

std::string RuleAt(std::size_t index) {
  return std::string(text::kFailRulePrefix) + std::to_string(index + 1) + text::kFailRuleSuffix;
}

// The file's "name": absent, or text a stored value can hold.
std::optional<std::string> ReadName(std::string_view bytes, bool& bad) {
  bad = false;
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception&) {
    bad = true;
    return std::nullopt;
  }
  const auto name = root.find(kNameField);
  if (name == root.end()) return std::nullopt;
  if (!name->is_string()) {
    bad = true;
    return std::nullopt;
  }
  std::string value = name->get<std::string>();
  bool control = false;
  for (const char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) control = true;
  if (control || CharacterCount(value) > kRuleValueMaxCharacters) {
    bad = true;
    return std::nullopt;
  }
  return value;
}

// The floor no list may go below, whoever wrote it: no rule for the shell's, the
// program's own or the system's core windows; no source on the network or a device,
// which showing the rule would open; no size that names none.
std::optional<std::string> FloorProblem(const std::vector<PopupRule>& rules) {
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const std::string className = rules[i].className.value_or("");
    if (IsShellWindowClass(className) || IsOwnWindowClass(className) || IsCoreWindowClass(className))
      return RuleAt(i) + text::kFailProtected + ShownText(className);
    // A size that names none would match no window, silently: a publisher's slip to report.
    if (rules[i].size.unreadable) return RuleAt(i) + text::kFailBadSize + ShownText(*rules[i].size.unreadable);
    if (ClassifyPath(rules[i].sourcePath) != PathKind::kLocal)
      return RuleAt(i) + text::kFailNetworkSource + ShownText(rules[i].sourcePath);
  }
  return std::nullopt;
}

}  // namespace

std::variant<CheckedList, std::string> CheckFetchedList(std::string_view bytes) {
  if (bytes.size() > kMaxListBytes) return std::string(text::kFailTooLarge);
  RulePackResult parsed = ParseRulePack(bytes);
  if (const auto* error = std::get_if<RulePackError>(&parsed)) return DescribeRulePackError(*error);
  RulePack& pack = std::get<RulePack>(parsed);
  // Ending processes stays a decision the user takes rule by rule.
  if (pack.kind != RuleKind::Popup) return std::string(text::kFailProcessKind);
  if (pack.popupRules.size() > kMaxSubscribedRules)
    return text::kFailTooManyRules + std::to_string(kMaxSubscribedRules) + text::kFailTooManyRulesEnd;
  if (auto problem = FloorProblem(pack.popupRules)) return *problem;
  bool badName = false;
  std::optional<std::string> name = ReadName(bytes, badName);
  if (badName) return std::string(text::kFailBadName);
  return CheckedList{name.value_or(""), std::move(pack.popupRules)};
}

}  // namespace vantrel
