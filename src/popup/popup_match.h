#pragma once
// Which window each pop-up rule finds. A rule finds the first top-level window in Z order
// whose class and title match its cells; looked up one rule at a time, a pass costs one
// walk of the desktop per rule. The index answers every rule from one walk: its cost
// follows the windows on the desktop and the rules that match, not the length of the list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/window_ports.h"
#include "storage/rule_list.h"

namespace vantrel {

// What a rule asks FindTopWindow for: a title ("" for an untitled window) and a class,
// each only when the rule names one.
struct PopupLookup {
  std::optional<std::string> className, title;
  // A look-up with neither a class nor a title would take whatever window comes first,
  // the taskbar and the desktop included: it finds nothing.
  bool NamesTarget() const { return className || (title && !title->empty()); }
};
PopupLookup LookupOf(const PopupRule& rule);

// The system's letter-case folding of window titles and class names (WindowLookup::FoldCase).
using FoldText = std::function<std::string(const std::string&)>;

// A window's outer size.
WindowSize SizeOf(const WindowRect& rect);
// Whether a window of this outer rectangle has the rule's size: any size does, an
// unreadable one never, and a window whose rectangle cannot be read has none.
bool SizeMatches(const SizeCondition& size, const std::optional<WindowRect>& rect);
// Whether a look-up takes a window of this class and title: each text it asks for equals
// the window's once both are folded.
bool LookupMatches(const PopupLookup& lookup, const std::string& className, const std::string& title,
                   const FoldText& fold);
// Whether the rule acts on this window when its look-up comes to it: class, title and size.
bool RuleMatchesWindow(const PopupRule& rule, const std::string& className, const std::string& title,
                       const std::optional<WindowRect>& rect, const FoldText& fold);

// The plain reading: the rule's own look-up on the desktop. Kept as the reference the
// index is checked and measured against.
WindowHandle FindRuleWindow(const WindowLookup& windows, const PopupLookup& lookup);

// A rule (its place in the list) and the window its look-up finds.
struct RuleWindow {
  std::size_t row = 0;
  WindowHandle window = 0;
};

// The program of a window, for the rules that name one: its process's full path ("" when
// it cannot be read, which no rule names).
class WindowPrograms {
 public:
  virtual ~WindowPrograms() = default;
  virtual std::string ProgramOf(WindowHandle window) const = 0;
};

class PopupRuleIndex {
 public:
  // Reads the rules again only when the list changed since the last call.
  void Update(const PopupRules& rules, const WindowLookup& windows);
  // For every row whose look-up finds a window among `desktop` (top-level windows in Z
  // order), that window: the first in Z order, as FindTopWindow answers. Rows ascending.
  // Without `programs`, no rule that names a program finds anything.
  std::vector<RuleWindow> Match(const std::vector<TopWindowName>& desktop, const WindowLookup& windows,
                                const WindowPrograms* programs = nullptr) const;
  // The rows whose look-up takes a window of this class and title, ascending: a few
  // look-ups in the index, and a test of only the pattern and program rules of its class.
  std::vector<std::size_t> RowsFor(const TopWindowName& window, const WindowLookup& windows,
                                   const WindowPrograms* programs = nullptr) const;

 private:
  using Rows = std::vector<std::size_t>;
  // A rule that is tested window by window: a title pattern, a program, or a source limit.
  struct CheckedRule {
    std::size_t row = 0;
    MatchKind match = MatchKind::kExact;
    std::optional<std::string> foldedClass, foldedTitle;  // the title pattern for a pattern rule
    bool requireSource = false;
    std::string programKey;  // the source program, for a program rule or a source limit
  };
  bool Takes(const CheckedRule& rule, const TopWindowName& window, const std::string& foldedClass,
             const std::string& foldedTitle, const WindowPrograms* programs) const;
  // The checked rules that may take a window of this class and title.
  std::vector<const CheckedRule*> CheckedCandidates(const std::string& foldedClass,
                                                    const std::string& foldedTitle) const;

  const PopupRules* m_list = nullptr;
  std::uint64_t m_revision = 0;
  // Rows by what they ask for, texts folded: class and title, class alone, title alone.
  std::unordered_map<std::string, Rows> m_byClassAndTitle, m_byClass, m_byTitle;
  // Checked rules by their folded class (or, for an exact rule limited to its source that
  // names no class, by their folded title).
  std::vector<CheckedRule> m_checked;
  std::unordered_map<std::string, std::vector<std::size_t>> m_checkedByClass, m_checkedByTitle;
};

// Rules of the list that name neither a class nor a title: listed, never acted on.
std::size_t CountTargetlessRules(const PopupRules& rules);

}  // namespace vantrel
