/*
 * Works out which top-level window each pop-up rule acts on. The free functions test one rule
 * against one window: class and title compared after case folding, then size. PopupRuleIndex turns
 * the rule list into hash maps of enabled exact rules, keyed by folded class, title or both, plus
 * a list of checked rules (pattern, program or source-limited) that are tested window by window.
 * Update must run before Match or RowsFor, which read only those maps. Match walks the desktop in
 * Z order once for every rule, while RowsFor answers for a single window.
 */
#include "popup/popup_match.h"

#include <algorithm>

#include "platform/program_path.h"
#include "popup/title_pattern.h"


namespace vantrel {

namespace {

// Neither a class name nor a window title holds a NUL, so the pair's key is unambiguous.
std::string PairKey(const std::string& foldedClass, const std::string& foldedTitle) {
  std::string key = foldedClass;
  key += '\0';
  key += foldedTitle;
  return key;
}

}  // namespace

PopupLookup LookupOf(const PopupRule& rule) { return {rule.className, rule.title}; }

WindowSize SizeOf(const WindowRect& rect) {
  // For example, left 100 and right 400 give a width of 300, and height is derived the same way.
  return {static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
}

bool SizeMatches(const SizeCondition& size, const std::optional<WindowRect>& rect) {
  if (size.Any()) return true;
  // A condition that is neither Any nor exact never passes.
  return size.exact && rect && SizeOf(*rect) == *size.exact;
}

bool LookupMatches(const PopupLookup& lookup, const std::string& className, const std::string& title,
                   const FoldText& fold) {
  // Tested first so that a rule naming only an empty title matches nothing rather than every
  // window.
  if (!lookup.NamesTarget()) return false;
  if (lookup.className && fold(*lookup.className) != fold(className)) return false;
  return !lookup.title || fold(*lookup.title) == fold(title);
}

bool RuleMatchesWindow(const PopupRule& rule, const std::string& className, const std::string& title,
                       const std::optional<WindowRect>& rect, const FoldText& fold) {
  return LookupMatches(LookupOf(rule), className, title, fold) && SizeMatches(rule.size, rect);
}

WindowHandle FindRuleWindow(const WindowLookup& windows, const PopupLookup& lookup) {
  // A look-up naming nothing returns 0 without asking the desktop at all.
  return lookup.NamesTarget() ? windows.FindTopWindow(lookup.className, lookup.title, 0) : 0;
}

void PopupRuleIndex::Update(const PopupRules& rules, const WindowLookup& windows) {
  // Both the list object and its revision must be unchanged to skip a rebuild: another list with
  // an equal revision is still read again.
  if (m_list == &rules && m_revision == rules.Revision()) return;
  m_list = &rules;
  m_revision = rules.Revision();
  m_byClassAndTitle.clear();
  m_byClass.clear();
  m_byTitle.clear();
  m_checked.clear();
  m_checkedByClass.clear();
  m_checkedByTitle.clear();
  for (std::size_t row = 0; row < rules.Size(); ++row) {
    const PopupRule& rule = rules[row];
    const PopupLookup lookup = LookupOf(rule);
    // A rule the user switched off takes no window, whatever it names.
    if (!rule.enabled || !rule.NamesTarget() || !lookup.NamesTarget()) continue;
    // Any match other than exact, or any source limit, is tested per window; a program rule
    // ignores titles, so its title is never folded.
    if (rule.match != MatchKind::kExact || rule.requireSource) {
      CheckedRule checked{row, rule.match, std::nullopt, std::nullopt, rule.requireSource, ProgramKey(rule.sourcePath)};
      if (lookup.className) checked.foldedClass = windows.FoldCase(*lookup.className);
      if (lookup.title && rule.match != MatchKind::kProgram) checked.foldedTitle = windows.FoldCase(*lookup.title);
      // The entry is filed under its class when it names one, otherwise under its folded title;
      // m_checked.size() before the push is the entry's own position.
      if (checked.foldedClass)
        m_checkedByClass[*checked.foldedClass].push_back(m_checked.size());
      else
        m_checkedByTitle[*checked.foldedTitle].push_back(m_checked.size());
      m_checked.push_back(std::move(checked));
      continue;
    }
    // Each exact rule goes into exactly one map. A class with an empty title lands in the pair map
    // under the class plus NUL, so it takes only untitled windows.
    if (lookup.className && lookup.title)
      m_byClassAndTitle[PairKey(windows.FoldCase(*lookup.className), windows.FoldCase(*lookup.title))].push_back(row);
    else if (lookup.className)
      m_byClass[windows.FoldCase(*lookup.className)].push_back(row);
    else
      m_byTitle[windows.FoldCase(*lookup.title)].push_back(row);
  }
}

std::vector<const PopupRuleIndex::CheckedRule*> PopupRuleIndex::CheckedCandidates(
    const std::string& foldedClass, const std::string& foldedTitle) const {
  std::vector<const CheckedRule*> candidates;
  // These pointers into m_checked stay valid until the next Update, since const methods never grow
  // the vector.
  if (m_checked.empty()) return candidates;
  for (const auto* map : {&m_checkedByClass, &m_checkedByTitle}) {
    const auto found = map->find(map == &m_checkedByClass ? foldedClass : foldedTitle);
    if (found != map->end())
      for (std::size_t i : found->second) candidates.push_back(&m_checked[i]);
  }
  return candidates;
}

bool PopupRuleIndex::Takes(const CheckedRule& rule, const TopWindowName& window, const std::string& foldedClass,
                           const std::string& foldedTitle, const WindowPrograms* programs) const {
  // The class test applies to every kind; the title test then depends on the kind, and a program
  // rule skips it.
  if (rule.foldedClass && *rule.foldedClass != foldedClass) return false;
  switch (rule.match) {
    case MatchKind::kExact:
      if (rule.foldedTitle && *rule.foldedTitle != foldedTitle) return false;
      break;
    case MatchKind::kTitlePattern:
      if (!rule.foldedTitle || !MatchesTitlePattern(*rule.foldedTitle, foldedTitle)) return false;
      break;
    case MatchKind::kProgram:
      break;
  }
  // Only a plain exact rule without a source limit passes here without reading the window's
  // program.
  if (rule.match != MatchKind::kProgram && !rule.requireSource) return true;
  // The path is read only for a window that passed every other test.
  return programs != nullptr && !rule.programKey.empty() &&
         ProgramKey(programs->ProgramOf(window.window)) == rule.programKey;
}

std::vector<std::size_t> PopupRuleIndex::RowsFor(const TopWindowName& window, const WindowLookup& windows,
                                                 const WindowPrograms* programs) const {
  std::vector<std::size_t> rows;
  const std::string foldedClass = windows.FoldCase(window.className);
  const std::string foldedTitle = windows.FoldCase(window.title);
  const auto add = [&](const std::unordered_map<std::string, Rows>& map, const std::string& key) {
    if (const auto it = map.find(key); it != map.end()) rows.insert(rows.end(), it->second.begin(), it->second.end());
  };
  add(m_byClassAndTitle, PairKey(foldedClass, foldedTitle));
  add(m_byClass, foldedClass);
  add(m_byTitle, foldedTitle);
  for (const CheckedRule* rule : CheckedCandidates(foldedClass, foldedTitle))
    if (Takes(*rule, window, foldedClass, foldedTitle, programs)) rows.push_back(rule->row);
  // A row sits in one map or one checked entry, so there are no duplicates; the sort merges the
  // maps back into list order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::size_t CountTargetlessRules(const PopupRules& rules) {
  std::size_t count = 0;
  // The bool adds 0 or 1.
  for (const PopupRule& rule : rules.All()) count += !rule.NamesTarget();
  return count;
}

std::vector<RuleWindow> PopupRuleIndex::Match(const std::vector<TopWindowName>& desktop,
                                              const WindowLookup& windows, const WindowPrograms* programs) const {
  std::vector<RuleWindow> found;
  if (desktop.empty()) return found;
  // Every row of a group asks the same, so the group's first window in Z order is each
  // row's answer; a group already answered is passed over by the windows below.
  std::vector<const Rows*> answered;
  // Indexed by the candidate's position in m_checked, found by pointer difference.
  std::vector<bool> checkedAnswered(m_checked.size(), false);
  const auto take = [&](const Rows* rows, WindowHandle window) {
    // Example: desktop [A, B], both of class "x", with rows 2 and 5 in m_byClass["x"], gives {2,
    // A} and {5, A}; at B the group is already answered.
    if (rows == nullptr || std::find(answered.begin(), answered.end(), rows) != answered.end()) return;
    answered.push_back(rows);
    for (std::size_t row : *rows) found.push_back({row, window});
  };
  const auto group = [](const std::unordered_map<std::string, Rows>& map, const std::string& key) -> const Rows* {
    if (map.empty()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  };
  for (const TopWindowName& w : desktop) {
    const std::string foldedClass = windows.FoldCase(w.className);
    const std::string foldedTitle = windows.FoldCase(w.title);
    take(group(m_byClassAndTitle, PairKey(foldedClass, foldedTitle)), w.window);
    take(group(m_byClass, foldedClass), w.window);
    take(group(m_byTitle, foldedTitle), w.window);
    // A checked rule answers for itself alone: the first window in Z order it takes.
    for (const CheckedRule* rule : CheckedCandidates(foldedClass, foldedTitle)) {
      if (checkedAnswered[static_cast<std::size_t>(rule - m_checked.data())]) continue;
      if (!Takes(*rule, w, foldedClass, foldedTitle, programs)) continue;
      checkedAnswered[static_cast<std::size_t>(rule - m_checked.data())] = true;
      found.push_back({rule->row, w.window});
    }
  }
  // Each row appears at most once, so an unstable sort still yields one well-defined ascending
  // order.
  std::sort(found.begin(), found.end(), [](const RuleWindow& a, const RuleWindow& b) { return a.row < b.row; });
  return found;
}

}  // namespace vantrel
