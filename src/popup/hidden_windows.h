#pragma once
// The windows the hide rules have hidden, so the user can have them back: the tray's
// "恢复隐藏窗口" lists them, and the pop-up list's menu gives back those of one rule.
// A window given back is left alone by the rule that hid it for as long as that window
// lives; other rules still act on it, as they would on any window they match (a user who
// wants a window never touched again deletes or changes those rules too).
// Both lists are kept in the rules database as well (storage/hidden_window_rows.h), so an
// exit, a crash or a restart loses neither: the next start offers again what is still
// hidden and still leaves alone what was given back.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/logic_ports.h"
#include "platform/process_ports.h"
#include "platform/window_ports.h"
#include "popup/popup_match.h"
#include "storage/hidden_window_rows.h"
#include "storage/rule_list.h"
#include "storage/rules.h"

namespace vantrel {

// The tray's submenu shows at most this many, newest first.
inline constexpr std::size_t kHiddenWindowsShown = 20;
// What is remembered at most: a rule that hides hundreds of windows must not grow the
// record without end; the oldest go first. The windows given back are kept to as many.
inline constexpr std::size_t kHiddenWindowsKept = 200;
// Each entry is bounded in bytes too, whatever its window's title or path: the title is kept
// only as far as a menu shows it (a few characters more than its label), and a path longer
// than this only by its file name.
inline constexpr std::size_t kHiddenTitleCharactersKept = 48;
inline constexpr std::size_t kHiddenProgramBytesKept = 1024;

// Told of each window the user takes back, before it is shown: whatever still counts it as
// dealt with (a close waiting for its force, a pass moments ago) lets it go.
class GivenBackWindows {
 public:
  virtual ~GivenBackWindows() = default;
  virtual void OnGivenBack(WindowHandle window) = 0;
};

struct HiddenWindowsPorts {
  const WindowLookup& windowLookup;
  const WindowInspection& windowInspection;
  WindowActions& windowActions;
  const WindowPrograms& programs;
  const Processes& processes;
  ActivityLog& log;
  GivenBackWindows& givenBack;
};

// One hidden window as it was when its rule hid it. The process id with its process's
// creation time, and the class, tell the window apart from a later one that happens to get
// the same handle value (after a restart, even in a process that got the same id).
struct HiddenWindow {
  WindowHandle window = 0;
  RecordId rule = 0;
  std::uint32_t processId = 0;
  std::uint64_t creationTime = 0;
  std::string className;
  std::string title;    // read again whenever the list is read; its first characters only
  std::string program;  // the full path of the window's program (its file name when very long); "" unknown
};

class HiddenWindows {
 public:
  explicit HiddenWindows(HiddenWindowsPorts ports) : m_ports(ports) {}

  // From now on the record is kept in `store` too: what it holds is read first, each window
  // that is no longer the one recorded (gone, or its handle now another window's or another
  // process's) left out, and each window given back from a rule that `rules` no longer
  // holds. Every later change is written by SaveIfChanged. Nothing is written before this,
  // so a start that has not read the record yet cannot overwrite it.
  void Attach(HiddenWindowStore& store, const PopupRules& rules);
  // Writes the record when it changed since it was last written: once for a pass or an
  // event's turn, however many windows it hid. A write that fails is tried again at the next.
  void SaveIfChanged();

  // The rule has just hidden the window, or closed a window the hook had hidden (should the
  // close fail, the window stays hidden, and is offered back like any other).
  void NoteHidden(WindowHandle window, RecordId rule);

  // The windows still there and still hidden, newest first, at most `limit`. Windows that
  // died or whose handle now belongs to another window are forgotten here; a window shown
  // again by its own program is left out but kept, in case the rule hides it again.
  std::vector<HiddenWindow> List(std::size_t limit = std::numeric_limits<std::size_t>::max());

  // Shows the window again and keeps its rule off it while it lives, across restarts too;
  // one log line. False when the window is no longer the one that was hidden (it died, or
  // was replaced). Each restore is written at once: the user's choice is not left to a pass.
  bool Restore(const HiddenWindow& entry);
  // Every window of List(); the number given back.
  std::size_t RestoreAll();
  // Every listed window the rule hid; the number given back.
  std::size_t RestoreRule(RecordId rule);

  // Whether the rule must leave the window alone: it hid it, and the user took it back.
  // An exemption whose window was replaced by another with the same handle ends here.
  bool Exempted(WindowHandle window, RecordId rule);

 private:
  // A window given back, as it was when it was hidden.
  struct Identity {
    WindowHandle window = 0;
    RecordId rule = 0;
    std::uint32_t processId = 0;
    std::uint64_t creationTime = 0;
    std::string className;
  };
  bool StillTheSame(WindowHandle window, std::uint32_t processId, std::uint64_t creationTime,
                    const std::string& className) const;
  bool RestoreOne(const HiddenWindow& entry);
  bool DropExemptionsOfDeletedRules();  // whether any went
  std::vector<HiddenWindowRow> Rows() const;

  HiddenWindowsPorts m_ports;
  std::vector<HiddenWindow> m_hidden;  // newest first
  std::vector<Identity> m_exempt;      // oldest first
  HiddenWindowStore* m_store = nullptr;
  const PopupRules* m_rules = nullptr;
  // The rules' revision the exemptions were last checked against: a pass with an unchanged
  // list skips the check (exemptions × rules).
  std::uint64_t m_checkedRevision = 0;
  bool m_revisionChecked = false;
  bool m_changed = false;  // since the record was last written
};

// "title — program" for a menu: the title cut to a readable length, the program by its
// file name, control characters as blanks. An untitled window reads as "未知窗口".
std::string HiddenWindowLabel(const HiddenWindow& entry);

}  // namespace vantrel
