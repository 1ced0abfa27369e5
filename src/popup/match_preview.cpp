/*
 * Counts the desktop's top-level windows that a single rule would take by putting it alone into
 * the same index the passes use, then applying the size and protection checks, and collects each
 * window's program once by its ProgramKey.
 */
#include "popup/match_preview.h"

#include <algorithm>

#include "popup/popup_match.h"
#include "platform/program_path.h"
#include "storage/rule_list.h"

namespace vantrel {

MatchPreview PreviewMatches(const PopupRule& rule, const WindowLookup& windows, const WindowGuard& guard) {
  MatchPreview preview;
  if (!rule.NamesTarget()) return preview;
  // The rule goes through the index the passes use, so the count cannot drift from what
  // they do.
  PopupRules alone;
  alone.Replace({rule});
  PopupRuleIndex index;
  index.Update(alone, windows);
  std::vector<std::string> keys;
  for (const TopWindowName& window : windows.TopWindowNames()) {
    if (index.RowsFor(window, windows, &guard).empty()) continue;
    if (!SizeMatches(rule.size, windows.Rect(window.window))) continue;
    if (guard.IsProtected(window.window, window.className)) continue;
    ++preview.windows;
    const std::string program = guard.ProgramOf(window.window);
    if (program.empty()) continue;
    const std::string key = ProgramKey(program);
    // Paths with equal keys are listed once, under the first such window's path; every such window
    // is still counted above.
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    preview.programs.push_back(program);
  }
  return preview;
}

}  // namespace vantrel
