#pragma once
// Rule files that people pass to each other: one JSON object with the format's name and
// version, the kind of its rules and the rules with their stored fields (no record
// numbers, which mean nothing in another database). Pure text in, text out.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "storage/rules.h"

namespace vantrel {

inline constexpr const char* kRulePackFormat = "vantrel-rules";
inline constexpr int kRulePackVersion = 1;
// Far above any real set of rules (10,000 rules take about 3 MB) and far below what would
// strain memory on a 32-bit process; a larger file is refused before it is read.
inline constexpr std::size_t kRulePackMaxBytes = 16u * 1024u * 1024u;
// The table refuses longer values; a file is checked against the same limit, in characters.
inline constexpr std::size_t kRuleValueMaxCharacters = 255;

struct RulePack {
  RuleKind kind = RuleKind::Popup;
  std::vector<PopupRule> popupRules;      // kind Popup
  std::vector<ProcessRule> processRules;  // kind Process

  std::size_t RuleCount() const { return kind == RuleKind::Popup ? popupRules.size() : processRules.size(); }
};

enum class RulePackFault {
  NotJson,         // not JSON text at all (or not UTF-8)
  NotAnObject,     // JSON, but not one object
  WrongFormat,     // "format" missing or not ours
  BadVersion,      // "version" missing or not a whole number from 1 on
  NewerVersion,    // written by a later version of the format
  BadKind,         // "kind" missing or neither kind
  NoRuleList,      // "rules" missing or not a list
  RuleNotAnObject, // an entry of "rules" is not an object
  RepeatedKey,     // a key twice in one object: `rule` says which rule (0: outside any), `field` the key
  FieldMissing,
  FieldNotText,
  FieldTooLong,    // over kRuleValueMaxCharacters characters
  FieldHasNul,
  TooManyEntries,  // a process rule's text of more than kMaxRuleTextEntries entries
  EmptyEntry,      // a process rule's text with an empty entry
  TooLarge,        // over kRulePackMaxBytes
  Unreadable,      // the file could not be read
  NoTarget,        // a pop-up rule that names neither a class nor a title
  BadOption,       // "match", "requireSource" or "childPaths" of a value the format does not know
  NoClassForKind,  // a pattern or program rule without a class
  NoSourceForKind, // a program rule, or one limited to its source, without the source
  UnknownField,    // a rule holds a key the format does not know (a misspelt one): `field` says which
  BadAction,       // a pop-up rule's "action" is neither "关闭" nor "隐藏"
};

struct RulePackError {
  RulePackFault fault = RulePackFault::NotJson;
  std::size_t rule = 0;   // 1-based position of the first bad rule; 0 when the file itself is bad
  std::string field;      // the field's name in the file, for the field faults
  std::size_t offset = 0; // NotJson: the byte where reading stopped; NewerVersion: the version;
                          // TooManyEntries: the entries the text holds
  RuleKind kind = RuleKind::Popup;  // the field faults: the kind whose field it is
};

using RulePackResult = std::variant<RulePack, RulePackError>;

std::string SerializeRulePack(const RulePack& pack);
// Everything is checked before anything is given back: either the whole pack or the
// first fault found.
RulePackResult ParseRulePack(std::string_view bytes);

// The message that tells the user what is wrong, naming the rule and the field.
std::string DescribeRulePackError(const RulePackError& error);

// Field names in the file, in the order the table stores them.
inline constexpr const char* kPopupRuleFields[] = {"title", "class", "size", "action", "source"};
// Optional fields of a pop-up rule, written only when they differ from the default (the
// exact match, any program): a file of exact rules reads as before in every version.
inline constexpr const char* kPopupMatchField = "match";             // "pattern" or "program"
inline constexpr const char* kPopupRequireSourceField = "requireSource";  // true
inline constexpr const char* kProcessRuleFields[] = {"title", "program", "ruleText", "path"};
// Optional field of a process rule, written only when some child is limited to a path: an
// object from a child's process name (one the rule text lists) to the full path it is
// ended at, {"helper.exe": "C:\\App\\helper.exe"}. A file without it limits no child.
inline constexpr const char* kProcessChildPathsField = "childPaths";

// Which incoming rules to add: those not identical in every field to a rule already
// present, nor to an earlier rule of the same file. Positions are 0-based in `incoming`.
struct MergePlan {
  std::vector<std::size_t> added;
  std::size_t skipped = 0;
};
MergePlan PlanMerge(const std::vector<PopupRule>& present, const std::vector<PopupRule>& incoming);
MergePlan PlanMerge(const std::vector<ProcessRule>& present, const std::vector<ProcessRule>& incoming);

// Characters (code points) of a UTF-8 text, counted as the table counts them.
std::size_t CharacterCount(std::string_view text);

}  // namespace vantrel
