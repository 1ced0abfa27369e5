#include "popup/popup_match.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr const char* kUnknownTitle = "未知窗口";

// Neither a class name nor a window title holds a NUL, so the pair's key is unambiguous.
std::string PairKey(const std::string& foldedClass, const std::string& foldedTitle) {
  std::string key = foldedClass;
  key += '\0';
  key += foldedTitle;
  return key;
}

}  // namespace

PopupLookup LookupOfCells(const std::string& titleCell, const std::string& classCell) {
  PopupLookup lookup;
  if (titleCell == kUnknownTitle)
    lookup.title = std::string();
  else if (!titleCell.empty())
    lookup.title = titleCell;
  if (!classCell.empty()) lookup.className = classCell;
  return lookup;
}

WindowHandle FindRuleWindow(const WindowLookup& windows, const PopupLookup& lookup) {
  return windows.FindTopWindow(lookup.className, lookup.title, 0);
}

void PopupRuleIndex::Update(const TableModel& rules, const WindowLookup& windows) {
  if (m_list == &rules && m_revision == rules.Revision()) return;
  m_list = &rules;
  m_revision = rules.Revision();
  m_byClassAndTitle.clear();
  m_byClass.clear();
  m_byTitle.clear();
  m_anyWindow.clear();
  for (std::size_t row = 0; row < rules.RowCount(); ++row) {
    const PopupLookup lookup = LookupOfCells(rules.Cell(row, kPopupTitleColumn), rules.Cell(row, kPopupClassColumn));
    if (lookup.className && lookup.title)
      m_byClassAndTitle[PairKey(windows.FoldCase(*lookup.className), windows.FoldCase(*lookup.title))].push_back(row);
    else if (lookup.className)
      m_byClass[windows.FoldCase(*lookup.className)].push_back(row);
    else if (lookup.title)
      m_byTitle[windows.FoldCase(*lookup.title)].push_back(row);
    else
      m_anyWindow.push_back(row);
  }
}

std::vector<RuleWindow> PopupRuleIndex::Match(const std::vector<TopWindowName>& desktop,
                                              const WindowLookup& windows) const {
  std::vector<RuleWindow> found;
  if (desktop.empty()) return found;
  // Every row of a group asks the same, so the group's first window in Z order is each
  // row's answer; a group already answered is passed over by the windows below.
  std::vector<const Rows*> answered;
  const auto take = [&](const Rows* rows, WindowHandle window) {
    if (rows == nullptr || std::find(answered.begin(), answered.end(), rows) != answered.end()) return;
    answered.push_back(rows);
    for (std::size_t row : *rows) found.push_back({row, window});
  };
  const auto group = [](const std::unordered_map<std::string, Rows>& map, const std::string& key) -> const Rows* {
    if (map.empty()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  };
  if (!m_anyWindow.empty()) take(&m_anyWindow, desktop.front().window);
  for (const TopWindowName& w : desktop) {
    const std::string foldedClass = windows.FoldCase(w.className);
    const std::string foldedTitle = windows.FoldCase(w.title);
    take(group(m_byClassAndTitle, PairKey(foldedClass, foldedTitle)), w.window);
    take(group(m_byClass, foldedClass), w.window);
    take(group(m_byTitle, foldedTitle), w.window);
  }
  std::sort(found.begin(), found.end(), [](const RuleWindow& a, const RuleWindow& b) { return a.row < b.row; });
  return found;
}

}  // namespace vantrel
