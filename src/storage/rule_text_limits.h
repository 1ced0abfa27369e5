#pragma once
// What a process rule's text may hold, checked by every way a rule text comes in (the
// editor, a rule file). The text is split at "*" as the leftover pass splits it: the text
// after the last "*" is an entry only when it is not empty.
#include <cstddef>
#include <string_view>

namespace vantrel {

// Far more children than one program leaves behind; a rule text of 255 characters could
// otherwise hold 128 entries, or 255 empty ones.
inline constexpr std::size_t kMaxRuleTextEntries = 64;

enum class RuleTextFault {
  kNone,
  kTooManyEntries,  // more than kMaxRuleTextEntries
  kEmptyEntry,      // nothing between two "*", or before the first one
};

struct RuleTextCheck {
  RuleTextFault fault = RuleTextFault::kNone;
  std::size_t entries = 0;  // how many entries the text holds, empty ones included
};

inline RuleTextCheck CheckRuleTextEntries(std::string_view ruleText) {
  RuleTextCheck check;
  bool empty = false;
  std::size_t from = 0;
  for (std::size_t star = ruleText.find('*'); star != std::string_view::npos; star = ruleText.find('*', from)) {
    ++check.entries;
    empty = empty || star == from;
    from = star + 1;
  }
  if (from < ruleText.size()) ++check.entries;
  // The count first: a text of nothing but "*" is refused for its length, which is what
  // the user has to change.
  if (check.entries > kMaxRuleTextEntries) check.fault = RuleTextFault::kTooManyEntries;
  else if (empty) check.fault = RuleTextFault::kEmptyEntry;
  return check;
}

}  // namespace vantrel
