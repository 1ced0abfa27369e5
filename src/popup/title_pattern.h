#pragma once
// Titles that change (a date, a counter, a headline) caught by one rule: "*" stands for
// any run of characters, none included, and "?" for exactly one. Both texts come folded
// as the system folds titles, so the match ignores letter case as the exact one does.
#include <string_view>

namespace vantrel {

// Characters are UTF-8 code points: "?" takes one Chinese character, never a byte of one.
bool MatchesTitlePattern(std::string_view pattern, std::string_view title);

// Whether a title holds a wildcard at all.
bool HasWildcard(std::string_view pattern);

}  // namespace vantrel
