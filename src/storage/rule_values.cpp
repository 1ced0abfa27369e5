/*
 * Converts pop-up and process rules between their typed form and the text columns that the table,
 * a rule file and the lists use. Reading (PopupRuleFromValues, ProcessRuleFromValues) maps each
 * stored text to a field and keeps any text it cannot read in an unreadable field. Writing
 * (ValuesOf) prefers that kept text, so a value read and written back comes out unchanged. Sizes
 * pass through ParseSizeText and SizeText, and titles, actions and match kinds map to the marker
 * texts of storage_texts.h.
 */
#include "storage/rule_values.h"

#include <charconv>
#include <climits>
#include <utility>

#include "storage/storage_texts.h"

namespace vantrel {

namespace {

// Accepts only plain decimal digits for one side of a size. "0" and "640" pass, while "" and
// "0100" fail at the first test. "-5" fails the sign test below, "+5" and "6a" fail at from_chars
// or the end test, and a number past int's range fails with from_chars' range error.
std::optional<int> ParseDimension(std::string_view digits) {
  // A leading zero or sign never came from a window's size, so "0100" names none.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

// An empty column means any value, so it becomes nullopt; any other text is kept as the condition.
std::optional<std::string> AnyWhenEmpty(const std::string& value) {
  return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace

ProcessRule MakeProcessRule(std::string title, std::string processName, std::string ruleText, std::string path,
                            RecordId record) {
  ProcessRule rule;
  rule.title = std::move(title);
  rule.processName = std::move(processName);
  rule.ruleText = std::move(ruleText);
  rule.path = std::move(path);
  rule.record = record;
  // Read from rule.ruleText, not the parameter, which has already been moved from. The entries are
  // read once here, so the rule's text and its children stay in step.
  rule.children = ResidualEntries(rule.ruleText);
  return rule;
}

std::string SizeText(const WindowSize& size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::optional<WindowSize> ParseSizeText(std::string_view text) {
  constexpr std::string_view kSeparator = " x ";
  // Only the first " x " splits the text, so "800 x 600" gives width "800" and height "600", while
  // "800x600" has no separator and names no size.
  const std::size_t at = text.find(kSeparator);
  if (at == std::string_view::npos) return std::nullopt;
  const auto width = ParseDimension(text.substr(0, at));
  const auto height = ParseDimension(text.substr(at + kSeparator.size()));
  if (!width || !height) return std::nullopt;
  return WindowSize{*width, *height};
}

PopupRule PopupRuleFromValues(const PopupValues& values, RecordId record) {
  const auto& [title, className, size, action, source, match, requireSource] = values;
  PopupRule rule;
  // Three states: the unknown-title marker means a window without a title (""), an empty column
  // means any title (nullopt), and anything else is the title itself.
  rule.title = title == text::kUnknownTitle ? std::optional<std::string>("") : AnyWhenEmpty(title);
  rule.className = AnyWhenEmpty(className);
  // The any-size marker leaves both parts of the condition empty. A text that does not parse is
  // kept in unreadable, so the rule matches no window but is shown and stored unchanged.
  if (size != text::kAnySize) {
    rule.size.exact = ParseSizeText(size);
    if (!rule.size.exact) rule.size.unreadable = size;
  }
  // Only the hide text hides and every other text closes. A text that is neither known action is
  // kept, so ValuesOf writes it back instead of the close text.
  rule.action = action == text::kActionHide ? PopupAction::kHide : PopupAction::kClose;
  if (action != text::kActionHide && action != text::kActionClose) rule.unreadableAction = action;
  rule.sourcePath = source;
  rule.match = match == text::kMatchTitlePattern ? MatchKind::kTitlePattern
               : match == text::kMatchProgram    ? MatchKind::kProgram
                                                 : MatchKind::kExact;
  rule.requireSource = requireSource == text::kRequireSource;
  rule.record = record;
  return rule;
}

PopupValues ValuesOf(const PopupRule& rule) {
  // This is the inverse of the title mapping above: nullopt gives "" and "" gives the
  // unknown-title marker, so reading these values back yields the same optional.
  std::string title = !rule.title ? "" : rule.title->empty() ? text::kUnknownTitle : *rule.title;
  // An exact size is written as "W x H"; otherwise the kept unreadable text is written, or the
  // any-size marker when there is neither.
  std::string size = rule.size.exact ? SizeText(*rule.size.exact) : rule.size.unreadable.value_or(text::kAnySize);
  return {std::move(title),         rule.className.value_or(""),
          std::move(size),          rule.unreadableAction.value_or(ActionText(rule.action)),
          rule.sourcePath,          MatchKindText(rule.match),
          rule.requireSource ? text::kRequireSource : ""};
}

ProcessRule ProcessRuleFromValues(const ProcessValues& values, RecordId record) {
  // The values follow the ProcessValues column order. The fifth, the child paths, is read
  // separately because MakeProcessRule leaves it unset.
  ProcessRule rule = MakeProcessRule(values[0], values[1], values[2], values[3], record);
  rule.childPaths = ParseChildPaths(values[4]);
  return rule;
}

ProcessValues ValuesOf(const ProcessRule& rule) {
  return {rule.title, rule.processName, rule.ruleText, rule.path, ChildPathsText(rule.childPaths)};
}

std::string ShownTitle(const PopupRule& rule) {
  // Both nullopt and "" show as the unknown-title marker, so the shown text cannot tell any title
  // from no title, while ValuesOf keeps the two apart.
  return rule.title && !rule.title->empty() ? *rule.title : text::kUnknownTitle;
}

const char* MatchKindText(MatchKind kind) {
  switch (kind) {
    case MatchKind::kTitlePattern: return text::kMatchTitlePattern;
    case MatchKind::kProgram: return text::kMatchProgram;
    case MatchKind::kExact: break;
  }
  // The exact match is stored as "", which PopupRuleFromValues reads back as exact; this return
  // also covers a value outside the enum.
  return "";
}

const char* ActionText(PopupAction action) {
  return action == PopupAction::kHide ? text::kActionHide : text::kActionClose;
}

}  // namespace vantrel
