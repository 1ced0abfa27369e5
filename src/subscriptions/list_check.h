#pragma once
// A fetched list, checked before anything of it is taken: every check a rule file gets,
// then what no one is there to be asked about. A list is taken whole or not at all.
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

// The list, or why it is refused, as the window and the log say it.
std::variant<CheckedList, std::string> CheckFetchedList(std::string_view bytes);

}  // namespace vantrel
