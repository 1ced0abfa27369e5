#include "storage/rule_pack.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/name_checks.h"
#include "platform/process_names.h"
#include "storage/rule_text_limits.h"
#include "storage/rule_values.h"
#include "storage/storage_texts.h"

namespace vantrel {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr const char* kPopupKind = "popup";
constexpr const char* kProcessKind = "process";
constexpr const char* kMatchExactName = "exact";
constexpr const char* kMatchPatternName = "pattern";
constexpr const char* kMatchProgramName = "program";

// A pack is three levels deep; this leaves room for extra fields of a later minor change
// while keeping a file of nothing but brackets from building millions of nested values.
constexpr int kMaxNesting = 32;

// A rule's values, as the file carries them and the merge compares them.
PopupValues FieldsOf(const PopupRule& rule) { return ValuesOf(rule); }
ProcessValues FieldsOf(const ProcessRule& rule) { return ValuesOf(rule); }

// Where the brackets outside strings first nest deeper than kMaxNesting; npos when never.
std::size_t TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Where a key first appears twice in one object: the rule it is in (1-based place in the
// top-level "rules" list; 0 outside any rule) and the key. The parser keeps the last of
// two equal keys, so without this check the file a person reviews (who reads the first)
// would not be the file imported.
struct RepeatedKey {
  bool found = false;
  std::size_t rule = 0;
  std::string key;
};

class RepeatedKeyFinder {
 public:
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        CountElement();
        m_frames.push_back({event == Event::object_start, {}, {}, 0});
        break;
      case Event::object_end:
      case Event::array_end:
        if (!m_frames.empty()) m_frames.pop_back();
        break;
      case Event::key: {
        Frame& object = m_frames.back();
        object.lastKey = parsed.get<std::string>();
        if (!object.keys.insert(object.lastKey).second && !m_first.found) m_first = {true, CurrentRule(), object.lastKey};
        break;
      }
      case Event::value:
        CountElement();
        break;
    }
    return true;
  }
  const RepeatedKey& First() const { return m_first; }

 private:
  struct Frame {
    bool object = false;
    std::set<std::string> keys;  // objects: the keys met so far
    std::string lastKey;         // objects: the key whose value is being read
    std::size_t elements = 0;    // lists: the elements met so far
  };

  void CountElement() {
    if (!m_frames.empty() && !m_frames.back().object) ++m_frames.back().elements;
  }
  // Inside the root object's "rules" list, the element being read.
  std::size_t CurrentRule() const {
    if (m_frames.size() < 3 || !m_frames[0].object || m_frames[0].lastKey != "rules" || m_frames[1].object) return 0;
    return m_frames[1].elements;
  }

  std::vector<Frame> m_frames;
  RepeatedKey m_first;
};

RulePackError FieldError(RulePackFault fault, std::size_t rule, const char* field) {
  return {fault, rule, field, 0};
}

// The text of one field of rule `position` (1-based), or the reason it cannot be stored.
std::variant<std::string, RulePackError> ReadField(const Json& rule, std::size_t position, const char* name) {
  const auto found = rule.find(name);
  if (found == rule.end()) return FieldError(RulePackFault::FieldMissing, position, name);
  if (!found->is_string()) return FieldError(RulePackFault::FieldNotText, position, name);
  std::string value = found->get<std::string>();
  // "\u0000" is valid JSON but no stored text may hold it: the database layer cuts at it.
  if (value.find('\0') != std::string::npos) return FieldError(RulePackFault::FieldHasNul, position, name);
  if (CharacterCount(value) > kRuleValueMaxCharacters)
    return FieldError(RulePackFault::FieldTooLong, position, name);
  return value;
}

template <std::size_t N>
std::variant<std::array<std::string, N>, RulePackError> ReadFields(const Json& rule, std::size_t position,
                                                                   const char* const (&names)[N]) {
  if (!rule.is_object()) return RulePackError{RulePackFault::RuleNotAnObject, position, {}, 0};
  std::array<std::string, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    auto field = ReadField(rule, position, names[i]);
    if (auto* error = std::get_if<RulePackError>(&field)) return std::move(*error);
    values[i] = std::move(std::get<std::string>(field));
  }
  return values;
}

// "match" and "requireSource", when present.
std::optional<RulePackError> ReadMatchOptions(const Json& rule, std::size_t position, PopupRule& read) {
  if (const auto match = rule.find(kPopupMatchField); match != rule.end()) {
    const std::string kind = match->is_string() ? match->get<std::string>() : std::string();
    if (kind == kMatchPatternName) read.match = MatchKind::kTitlePattern;
    else if (kind == kMatchProgramName) read.match = MatchKind::kProgram;
    else if (kind != kMatchExactName) return FieldError(RulePackFault::BadOption, position, kPopupMatchField);
  }
  if (const auto limit = rule.find(kPopupRequireSourceField); limit != rule.end()) {
    if (!limit->is_boolean()) return FieldError(RulePackFault::BadOption, position, kPopupRequireSourceField);
    read.requireSource = limit->get<bool>();
  }
  return std::nullopt;
}

// A key the format does not know, most likely a misspelt one ("requiresource"): refused,
// since the rule would otherwise be taken without what its author meant it to say.
template <std::size_t N>
std::optional<RulePackError> UnknownKey(const Json& rule, std::size_t position, const char* const (&known)[N],
                                        RuleKind kind) {
  for (const auto& item : rule.items()) {
    const std::string& key = item.key();
    if (std::find_if(std::begin(known), std::end(known), [&](const char* name) { return key == name; }) ==
        std::end(known))
      return RulePackError{RulePackFault::UnknownField, position, key, 0, kind};
  }
  return std::nullopt;
}

constexpr const char* kKnownPopupKeys[] = {"title", "class", "size", "action", "source", kPopupMatchField,
                                           kPopupRequireSourceField};
constexpr const char* kKnownProcessKeys[] = {"title", "program", "ruleText", "path", "childPaths"};

// "childPaths", when present: each key a child the rule text lists (named once, letter case
// ignored), each value a path to an executable of that very name. A path that could never
// be the child's would make the entry end nothing, silently.
std::optional<RulePackError> ReadChildPaths(const Json& rule, std::size_t position, ProcessRule& read) {
  const auto paths = rule.find(kProcessChildPathsField);
  if (paths == rule.end()) return std::nullopt;
  const RulePackError bad{RulePackFault::BadOption, position, kProcessChildPathsField, 0, RuleKind::Process};
  if (!paths->is_object()) return bad;
  ChildPaths read_paths;
  for (const auto& [name, value] : paths->items()) {
    if (!value.is_string()) return bad;
    const std::string path = value.get<std::string>();
    if (name.empty() || path.empty() || name.find('\0') != std::string::npos ||
        path.find('\0') != std::string::npos || CharacterCount(path) > kRuleValueMaxCharacters ||
        CheckProcessName(name) != TextProblem::kNone || CheckRulePath(path) != TextProblem::kNone ||
        path.find(kChildPathSeparator) != std::string::npos || path.find(kEntrySeparator) != std::string::npos)
      return bad;
    if (!ProcessNamesEqual(FileNameOfPath(path), name, false) || FindChildPath(read_paths, name) != nullptr) return bad;
    read_paths.push_back({name, path});
  }
  if (PathsOfListedChildren(read_paths, read.ruleText).size() != read_paths.size()) return bad;
  read.childPaths = std::move(read_paths);
  return std::nullopt;
}

RulePackError TargetError(const PopupRule& rule, std::size_t position) {
  if (rule.match == MatchKind::kExact && !rule.requireSource) return {RulePackFault::NoTarget, position, {}, 0};
  const bool hasClass = rule.className && !rule.className->empty();
  if (rule.match != MatchKind::kExact && !hasClass) return {RulePackFault::NoClassForKind, position, {}, 0};
  if (rule.sourcePath.empty()) return {RulePackFault::NoSourceForKind, position, {}, 0};
  return {RulePackFault::NoTarget, position, {}, 0};
}

RulePackResult ReadPack(const Json& root) {
  if (!root.is_object()) return RulePackError{RulePackFault::NotAnObject, 0, {}, 0};
  const auto format = root.find("format");
  if (format == root.end() || !format->is_string() || format->get<std::string>() != kRulePackFormat)
    return RulePackError{RulePackFault::WrongFormat, 0, {}, 0};

  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer()) return RulePackError{RulePackFault::BadVersion, 0, {}, 0};
  if (version->is_number_unsigned()) {
    const auto number = version->get<std::uint64_t>();
    if (number < 1) return RulePackError{RulePackFault::BadVersion, 0, {}, 0};
    if (number > static_cast<std::uint64_t>(kRulePackVersion))
      return RulePackError{RulePackFault::NewerVersion, 0, {}, static_cast<std::size_t>(number)};
  } else if (version->get<std::int64_t>() < 1) {
    return RulePackError{RulePackFault::BadVersion, 0, {}, 0};
  }

  RulePack pack;
  const auto kind = root.find("kind");
  if (kind == root.end() || !kind->is_string()) return RulePackError{RulePackFault::BadKind, 0, {}, 0};
  if (kind->get<std::string>() == kPopupKind) {
    pack.kind = RuleKind::Popup;
  } else if (kind->get<std::string>() == kProcessKind) {
    pack.kind = RuleKind::Process;
  } else {
    return RulePackError{RulePackFault::BadKind, 0, {}, 0};
  }

  const auto rules = root.find("rules");
  if (rules == root.end() || !rules->is_array()) return RulePackError{RulePackFault::NoRuleList, 0, {}, 0};
  std::size_t position = 0;
  for (const Json& rule : *rules) {
    ++position;
    if (pack.kind == RuleKind::Popup) {
      auto fields = ReadFields(rule, position, kPopupRuleFields);
      if (auto* error = std::get_if<RulePackError>(&fields)) return std::move(*error);
      auto& v = std::get<0>(fields);
      if (auto error = UnknownKey(rule, position, kKnownPopupKeys, RuleKind::Popup)) return std::move(*error);
      // The list would show the text and the editor "关闭": a file says one or the other.
      if (v[3] != text::kActionClose && v[3] != text::kActionHide)
        return FieldError(RulePackFault::BadAction, position, kPopupRuleFields[3]);
      PopupRule read = PopupRuleFromValues({v[0], v[1], v[2], v[3], v[4]});
      if (auto error = ReadMatchOptions(rule, position, read)) return std::move(*error);
      if (!read.NamesTarget()) return TargetError(read, position);
      pack.popupRules.push_back(std::move(read));
    } else {
      auto fields = ReadFields(rule, position, kProcessRuleFields);
      if (auto* error = std::get_if<RulePackError>(&fields)) {
        error->kind = RuleKind::Process;  // its "title" is the main program's
        return std::move(*error);
      }
      auto& v = std::get<0>(fields);
      if (auto error = UnknownKey(rule, position, kKnownProcessKeys, RuleKind::Process)) return std::move(*error);
      // The editor refuses such a text too; a file must not bring what cannot be typed.
      const RuleTextCheck check = CheckRuleTextEntries(v[2]);
      if (check.fault == RuleTextFault::kTooManyEntries)
        return RulePackError{RulePackFault::TooManyEntries, position, kProcessRuleFields[2], check.entries,
                             RuleKind::Process};
      if (check.fault == RuleTextFault::kEmptyEntry)
        return RulePackError{RulePackFault::EmptyEntry, position, kProcessRuleFields[2], 0, RuleKind::Process};
      ProcessRule read = ProcessRuleFromValues({v[0], v[1], v[2], v[3], ""});
      if (auto error = ReadChildPaths(rule, position, read)) return std::move(*error);
      pack.processRules.push_back(std::move(read));
    }
  }
  return pack;
}

template <typename Rule>
MergePlan PlanMergeOf(const std::vector<Rule>& present, const std::vector<Rule>& incoming) {
  std::set<decltype(FieldsOf(std::declval<Rule>()))> seen;
  for (const Rule& rule : present) seen.insert(FieldsOf(rule));
  MergePlan plan;
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    if (seen.insert(FieldsOf(incoming[i])).second) {
      plan.added.push_back(i);
    } else {
      ++plan.skipped;
    }
  }
  return plan;
}

}  // namespace

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;  // every byte that starts a character
  }
  return count;
}

std::string SerializeRulePack(const RulePack& pack) {
  OrderedJson rules = OrderedJson::array();
  if (pack.kind == RuleKind::Popup) {
    for (const PopupRule& rule : pack.popupRules) {
      OrderedJson entry = OrderedJson::object();
      const auto values = FieldsOf(rule);
      for (std::size_t i = 0; i < std::size(kPopupRuleFields); ++i) entry[kPopupRuleFields[i]] = values[i];
      // What the rule does: an action stored as neither kind acts as "关闭", and a file may
      // hold only the two.
      entry[kPopupRuleFields[3]] = ActionText(rule.action);
      if (rule.match == MatchKind::kTitlePattern) entry[kPopupMatchField] = kMatchPatternName;
      if (rule.match == MatchKind::kProgram) entry[kPopupMatchField] = kMatchProgramName;
      if (rule.requireSource) entry[kPopupRequireSourceField] = true;
      rules.push_back(std::move(entry));
    }
  } else {
    for (const ProcessRule& rule : pack.processRules) {
      OrderedJson entry = OrderedJson::object();
      const auto values = FieldsOf(rule);
      for (std::size_t i = 0; i < std::size(kProcessRuleFields); ++i) entry[kProcessRuleFields[i]] = values[i];
      if (!rule.childPaths.empty()) {
        OrderedJson paths = OrderedJson::object();
        for (const ChildPath& child : rule.childPaths) paths[child.childName] = child.path;
        entry[kProcessChildPathsField] = std::move(paths);
      }
      rules.push_back(std::move(entry));
    }
  }
  OrderedJson root = OrderedJson::object();
  root["format"] = kRulePackFormat;
  root["version"] = kRulePackVersion;
  root["kind"] = pack.kind == RuleKind::Popup ? kPopupKind : kProcessKind;
  root["rules"] = std::move(rules);
  // Text that is not UTF-8 cannot have come from a window (the W functions give UTF-16);
  // it is written as U+FFFD rather than failing the whole export.
  return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

RulePackResult ParseRulePack(std::string_view bytes) {
  if (bytes.size() > kRulePackMaxBytes) return RulePackError{RulePackFault::TooLarge, 0, {}, 0};
  if (const std::size_t deep = TooDeepAt(bytes); deep != std::string_view::npos)
    return RulePackError{RulePackFault::NotJson, 0, {}, deep + 1};
  Json root;
  RepeatedKeyFinder repeated;
  try {
    root = Json::parse(bytes.begin(), bytes.end(), std::ref(repeated));
  } catch (const Json::parse_error& e) {
    return RulePackError{RulePackFault::NotJson, 0, {}, e.byte};
  } catch (const std::exception&) {
    // Out of memory on a huge but well-formed file: nothing was taken from it.
    return RulePackError{RulePackFault::Unreadable, 0, {}, 0};
  }
  if (repeated.First().found) {
    // Named as the kind the file says it holds (its last "kind", as the parser kept it).
    const bool process = root.is_object() && root.contains("kind") && root["kind"] == kProcessKind;
    return RulePackError{RulePackFault::RepeatedKey, repeated.First().rule, repeated.First().key, 0,
                         process ? RuleKind::Process : RuleKind::Popup};
  }
  try {
    return ReadPack(root);
  } catch (const std::exception&) {
    return RulePackError{RulePackFault::Unreadable, 0, {}, 0};
  }
}

namespace {

static_assert(std::size(text::kPopupFieldNames) == std::size(kPopupRuleFields));
static_assert(std::size(text::kProcessFieldNames) == std::size(kProcessRuleFields));

// A field as the user knows it: by the title of the list column it fills.
std::string ShownFieldName(const RulePackError& error) {
  static constexpr const char* kFileKeys[] = {"format", "version", "kind", "rules"};
  static_assert(std::size(kFileKeys) == std::size(text::kFileFieldNames));
  if (error.rule == 0)
    for (std::size_t i = 0; i < std::size(kFileKeys); ++i)
      if (error.field == kFileKeys[i]) return text::kFileFieldNames[i];
  const bool popup = error.kind == RuleKind::Popup;
  const auto& keys = popup ? kPopupRuleFields : kProcessRuleFields;
  const std::size_t count = popup ? std::size(kPopupRuleFields) : std::size(kProcessRuleFields);
  for (std::size_t i = 0; i < count; ++i)
    if (error.field == keys[i]) return popup ? text::kPopupFieldNames[i] : text::kProcessFieldNames[i];
  if (popup && error.field == kPopupMatchField) return text::kPopupOptionFieldNames[0];
  if (popup && error.field == kPopupRequireSourceField) return text::kPopupOptionFieldNames[1];
  if (!popup && error.field == kProcessChildPathsField) return text::kChildPathsFieldName;
  return error.field;
}

}  // namespace

std::string DescribeRulePackError(const RulePackError& error) {
  using namespace text;
  const std::string head = kPackFailed;
  const std::string rule = kPackRulePrefix + std::to_string(error.rule) + kPackRuleSuffix;
  const std::string field = kPackFieldPrefix + ShownFieldName(error) + kPackFieldSuffix;
  switch (error.fault) {
    case RulePackFault::NotJson:
      return head + kPackNotJson + std::to_string(error.offset) + kPackNotJsonEnd;
    case RulePackFault::NotAnObject:
      return head + kPackNotAnObject;
    case RulePackFault::WrongFormat:
      return head + kPackWrongFormat + kRulePackFormat + kPackWrongFormatEnd;
    case RulePackFault::BadVersion:
      return head + kPackBadVersion;
    case RulePackFault::NewerVersion:
      return head + kPackNewerVersion + std::to_string(error.offset) + kPackNewerVersionMiddle +
             std::to_string(kRulePackVersion) + kPackNewerVersionEnd;
    case RulePackFault::BadKind:
      return head + kPackBadKind;
    case RulePackFault::NoRuleList:
      return head + kPackNoRuleList;
    case RulePackFault::RuleNotAnObject:
      return head + rule + kPackRuleNotAnObject;
    case RulePackFault::FieldMissing:
      return head + rule + kPackFieldMissing + field;
    case RulePackFault::FieldNotText:
      return head + rule + kPackOf + field + kPackFieldNotText;
    case RulePackFault::FieldTooLong:
      return head + rule + kPackOf + field + kPackFieldTooLong + std::to_string(kRuleValueMaxCharacters) +
             kPackCharacters;
    case RulePackFault::FieldHasNul:
      return head + rule + kPackOf + field + kPackFieldHasNul;
    case RulePackFault::RepeatedKey:
      return head + (error.rule == 0 ? std::string(kPackInFile) : rule + kPackOf) + field + kPackRepeatedKey;
    case RulePackFault::TooManyEntries:
      return head + rule + kPackOf + field + kPackTooManyEntries + std::to_string(error.offset) +
             kPackEntriesLimit + std::to_string(kMaxRuleTextEntries) + kPackEntriesUnit;
    case RulePackFault::EmptyEntry:
      return head + rule + kPackOf + field + kPackEmptyEntry;
    case RulePackFault::TooLarge:
      return head + kPackTooLarge + std::to_string(kRulePackMaxBytes / (1024 * 1024)) + kPackMegabytes;
    case RulePackFault::Unreadable:
      return head + kPackUnreadable;
    case RulePackFault::NoTarget:
      return head + rule + kPackNoTarget;
    case RulePackFault::BadOption:
      return head + rule + kPackOf + field + kPackBadOption;
    case RulePackFault::NoClassForKind:
      return head + rule + kPackNoClassForKind;
    case RulePackFault::NoSourceForKind:
      return head + rule + kPackNoSourceForKind;
    case RulePackFault::UnknownField:
      return head + rule + kPackOf + field + kPackUnknownField;
    case RulePackFault::BadAction:
      return head + rule + kPackOf + field + kPackBadAction;
  }
  return head;
}

MergePlan PlanMerge(const std::vector<PopupRule>& present, const std::vector<PopupRule>& incoming) {
  return PlanMergeOf(present, incoming);
}

MergePlan PlanMerge(const std::vector<ProcessRule>& present, const std::vector<ProcessRule>& incoming) {
  return PlanMergeOf(present, incoming);
}

}  // namespace vantrel
