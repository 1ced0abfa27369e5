#pragma once
// The two rule kinds as the logic holds them: read and checked once, where they come in
// (the database, a rule file, an editor), and turned back into text only where a list, a
// log line or a file is written (rule_values.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/child_entries.h"
#include "storage/child_paths.h"

namespace vantrel {

// 编号序列, the table's record number; 0 for a rule not stored (yet), which no record has.
using RecordId = std::int64_t;

// The two kinds of rule, each in a table, a list and a rule file of its own.
enum class RuleKind { Popup, Process };

enum class PopupAction { kClose, kHide };

// How often a rule has acted (pop-ups intercepted, children ended) and when it last did,
// as the activity log writes a time ("" before its first hit). Kept with the rule in the
// database only: a rule file carries rules, not what they did on one machine.
struct RuleHits {
  std::uint64_t count = 0;
  std::string last;
  bool operator==(const RuleHits&) const = default;
};

// How a pop-up rule finds its window.
enum class MatchKind {
  kExact,         // class and title as captured (either may be any)
  kTitlePattern,  // a class, and a title with "*" and "?" in it
  kProgram,       // a class, and the source program's path; any title
};

// A window's outer size in pixels.
struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// 窗口大小: any size, one outer size, or a stored text that names no size. A rule with such
// a text matches no window, as before it was read into a number; the text is kept as it
// came, so showing or storing the rule again changes nothing.
struct SizeCondition {
  std::optional<WindowSize> exact;
  std::optional<std::string> unreadable;
  bool Any() const { return !exact && !unreadable; }
  bool operator==(const SizeCondition&) const = default;
};

struct PopupRule {
  std::optional<std::string> title;      // 窗口标题; nullopt: any title, "": a window without one
  std::optional<std::string> className;  // 窗口类名; nullopt: any class
  SizeCondition size;                    // 窗口大小
  PopupAction action = PopupAction::kClose;  // 拦截方式
  // An action stored as neither "关闭" nor "隐藏" (an empty one, one written by another
  // program) closes, as it always did, and is kept as it came, to be shown and stored again.
  std::optional<std::string> unreadableAction;
  std::string sourcePath;                // 弹窗来源
  MatchKind match = MatchKind::kExact;   // 匹配方式
  bool requireSource = false;            // 限定来源: only windows of the source program
  RecordId record = 0;
  RuleHits hits;                         // 命中次数, 最近命中: not part of the rule itself
  bool enabled = true;                   // 启用: a switched-off rule acts on nothing

  // Whether the rule names what it acts on: a class, or the title of a window that has
  // one. A rule with neither would take whatever window comes first, the taskbar and the
  // desktop included, so no way in (editor, database, rule file) lets one act. A pattern
  // or program rule is tested against windows of its class only, so it needs one, and a
  // program rule (or one limited to its source) the program's path.
  bool NamesTarget() const {
    const bool hasClass = className && !className->empty();
    if ((match == MatchKind::kProgram || requireSource) && sourcePath.empty()) return false;
    if (match != MatchKind::kExact) return hasClass;
    return hasClass || (title && !title->empty());
  }
  // Every field but the record number.
  bool SameRule(const PopupRule& other) const {
    return title == other.title && className == other.className && size == other.size &&
           action == other.action && unreadableAction == other.unreadableAction &&
           sourcePath == other.sourcePath && match == other.match &&
           requireSource == other.requireSource;
  }
};

struct ProcessRule {
  std::string title;        // 主程序名, the main program's window title: a label for the user
  std::string processName;  // 进程名称, the main program
  std::string ruleText;     // 规则文本, as typed
  // The entries of the text that the leftover pass lists and acts on (ResidualEntries),
  // read once with the text.
  std::vector<ChildEntry> children;
  std::string path;         // 文件路径
  RecordId record = 0;
  RuleHits hits;            // 命中次数, 最近命中: not part of the rule itself
  ChildPaths childPaths;    // 子进程路径: children ended only at these paths
  bool enabled = true;      // 启用: a switched-off rule ends nothing

  bool SameRule(const ProcessRule& other) const {
    return title == other.title && processName == other.processName && ruleText == other.ruleText &&
           path == other.path && childPaths == other.childPaths;
  }
};

// A process rule from its four values, its entries read from the text; no child is limited
// to a path.
ProcessRule MakeProcessRule(std::string title, std::string processName, std::string ruleText, std::string path,
                            RecordId record = 0);

}  // namespace vantrel
