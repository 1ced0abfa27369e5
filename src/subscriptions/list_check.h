#pragma once
// A fetched list, checked before anything of it is taken: every check a rule file gets
// (the import chain's check), then what a list must also be: pop-up rules, within the
// cap, each with a size that names one, a "name" that is text. The plan's concerns come
// after (Subscriptions): with no one to ask, each refuses the list. Whole or not at all.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/rules.h"

namespace vantrel {

// Far more than any list needs; each rule is checked against every window at every pass.
inline constexpr std::size_t kMaxSubscribedRules = 10000;

struct CheckedList {
  std::string name;  // the file's top-level "name"; "" when it has none
  std::vector<PopupRule> rules;
};

// "第 N 条规则", for the reasons that name a rule (`index` 0-based).
std::string RuleAt(std::size_t index);

// The list, or why it is refused, as the window and the log say it.
std::variant<CheckedList, std::string> CheckFetchedList(std::string_view bytes);

}  // namespace vantrel
