#pragma once
// A process rule's text, "标签：child.exe*标签2：other.exe": the child processes that
// must not outlive the rule's main program, each with a label for the user.
#include <string>
#include <string_view>
#include <vector>


namespace vantrel {

// The colon between label and process name: the full-width "：", matched as its whole
// UTF-8 sequence, or the ASCII ":" that a user on an English keyboard types. A process
// name never holds a colon, so accepting both changes no stored rule's meaning.
inline constexpr std::string_view kChildSeparator = "：";
inline constexpr char kAsciiChildSeparator = ':';
inline constexpr char kEntrySeparator = '*';

struct ChildEntry {
  std::string residentName;  // the label shown and logged
  std::string childName;     // the executable file name to end
  bool operator==(const ChildEntry&) const = default;
};

// Everything before the first `separator`; "" when there is none.
std::string TextBeforeFirst(std::string_view text, std::string_view separator);
// Everything after the last `separator`; "" when there is none.
std::string TextAfterLast(std::string_view text, std::string_view separator);

// The entries at every "*": the text before the first one always counts (also when
// empty), the text after the last one only when it is not empty. An empty text has none.
// UTF-8 never uses the byte of "*" inside a multi-byte character, so a plain byte scan
// cannot split one.
std::vector<std::string> SplitRuleText(std::string_view ruleText);

// Label before the first colon of either kind, process name after the last; both "" without
// one. Nothing is trimmed.
ChildEntry ParseChildEntry(std::string_view entry);

std::vector<ChildEntry> ParseRuleText(std::string_view ruleText);

// The entries the leftover pass lists and acts on: the non-empty ones, the first
// kMaxRuleTextEntries of them. The editor and the import refuse a text beyond that, but a
// database written elsewhere may hold anything: a text of thousands of "*" would
// otherwise make thousands of rows on every pass. An empty entry names no process, so
// skipping it ends nothing less. The scan stops at the limit, whatever the text's length.
std::vector<ChildEntry> ResidualEntries(std::string_view ruleText);

// The entries, as typed, that name no process (nothing after their last colon): such an
// entry ends nothing, which the user is told about before the rule is saved.
std::vector<std::string> EntriesWithoutProcess(std::string_view ruleText);

}  // namespace vantrel
