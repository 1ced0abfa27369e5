#pragma once
// Which window each pop-up rule finds. A rule finds the first top-level window in Z order
// whose class and title match its cells; looked up one rule at a time, a pass costs one
// walk of the desktop per rule. The index answers every rule from one walk: its cost
// follows the windows on the desktop and the rules that match, not the length of the list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/table_model.h"
#include "platform/window_ports.h"

namespace vantrel {

// Columns of 弹窗拦截列表 a look-up reads.
inline constexpr std::size_t kPopupTitleColumn = 1;
inline constexpr std::size_t kPopupClassColumn = 2;

// What a rule's cells ask FindTopWindow for: "未知窗口" stands for an untitled window; an
// empty cell matches anything.
struct PopupLookup {
  std::optional<std::string> className, title;
};
PopupLookup LookupOfCells(const std::string& titleCell, const std::string& classCell);

// The plain reading: the rule's own look-up on the desktop. Kept as the reference the
// index is checked and measured against.
WindowHandle FindRuleWindow(const WindowLookup& windows, const PopupLookup& lookup);

// A rule row and the window its look-up finds.
struct RuleWindow {
  std::size_t row = 0;
  WindowHandle window = 0;
};

class PopupRuleIndex {
 public:
  // Reads the rules again only when the list changed since the last call.
  void Update(const TableModel& rules, const WindowLookup& windows);
  // For every row whose look-up finds a window among `desktop` (top-level windows in Z
  // order), that window: the first in Z order, as FindTopWindow answers. Rows ascending.
  std::vector<RuleWindow> Match(const std::vector<TopWindowName>& desktop, const WindowLookup& windows) const;

 private:
  using Rows = std::vector<std::size_t>;
  const TableModel* m_list = nullptr;
  std::uint64_t m_revision = 0;
  // Rows by what they ask for, texts folded: class and title, class alone, title alone.
  std::unordered_map<std::string, Rows> m_byClassAndTitle, m_byClass, m_byTitle;
  Rows m_anyWindow;
};

}  // namespace vantrel
