#include "storage/rule_pack.h"

#include <array>
#include <exception>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr const char* kPopupKind = "popup";
constexpr const char* kProcessKind = "process";

// A pack is three levels deep; this leaves room for extra fields of a later minor change
// while keeping a file of nothing but brackets from building millions of nested values.
constexpr int kMaxNesting = 32;

std::array<std::string, 5> FieldsOf(const PopupRule& r) {
  return {r.title, r.className, r.sizeText, r.action, r.sourcePath};
}
std::array<std::string, 4> FieldsOf(const ProcessRule& r) { return {r.title, r.processName, r.ruleText, r.path}; }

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
      pack.popupRules.push_back({std::move(v[0]), std::move(v[1]), std::move(v[2]), std::move(v[3]), std::move(v[4])});
    } else {
      auto fields = ReadFields(rule, position, kProcessRuleFields);
      if (auto* error = std::get_if<RulePackError>(&fields)) return std::move(*error);
      auto& v = std::get<0>(fields);
      pack.processRules.push_back({std::move(v[0]), std::move(v[1]), std::move(v[2]), std::move(v[3])});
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
      for (std::size_t i = 0; i < values.size(); ++i) entry[kPopupRuleFields[i]] = values[i];
      rules.push_back(std::move(entry));
    }
  } else {
    for (const ProcessRule& rule : pack.processRules) {
      OrderedJson entry = OrderedJson::object();
      const auto values = FieldsOf(rule);
      for (std::size_t i = 0; i < values.size(); ++i) entry[kProcessRuleFields[i]] = values[i];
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
  try {
    root = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::parse_error& e) {
    return RulePackError{RulePackFault::NotJson, 0, {}, e.byte};
  } catch (const std::exception&) {
    // Out of memory on a huge but well-formed file: nothing was taken from it.
    return RulePackError{RulePackFault::Unreadable, 0, {}, 0};
  }
  try {
    return ReadPack(root);
  } catch (const std::exception&) {
    return RulePackError{RulePackFault::Unreadable, 0, {}, 0};
  }
}

std::string DescribeRulePackError(const RulePackError& error) {
  const std::string head = "导入规则失败：";
  const std::string rule = "第 " + std::to_string(error.rule) + " 条规则";
  const std::string field = "字段“" + error.field + "”";
  switch (error.fault) {
    case RulePackFault::NotJson:
      return head + "文件不是可读的 JSON 文本（第 " + std::to_string(error.offset) + " 个字节处出错）";
    case RulePackFault::NotAnObject:
      return head + "文件不是 Vantrel 规则文件（内容不是一个 JSON 对象）";
    case RulePackFault::WrongFormat:
      return head + "文件不是 Vantrel 规则文件（format 不是“" + kRulePackFormat + "”）";
    case RulePackFault::BadVersion:
      return head + "文件的版本号无效（version 应为从 1 起的整数）";
    case RulePackFault::NewerVersion:
      return head + "文件的版本 " + std::to_string(error.offset) + " 比本程序能读的版本 " +
             std::to_string(kRulePackVersion) + " 新，请先更新 Vantrel";
    case RulePackFault::BadKind:
      return head + "规则种类无效（kind 应为“popup”或“process”）";
    case RulePackFault::NoRuleList:
      return head + "文件中没有规则列表（rules 应为数组）";
    case RulePackFault::RuleNotAnObject:
      return head + rule + "不是一个对象";
    case RulePackFault::FieldMissing:
      return head + rule + "缺少" + field;
    case RulePackFault::FieldNotText:
      return head + rule + "的" + field + "不是文本";
    case RulePackFault::FieldTooLong:
      return head + rule + "的" + field + "超过 " + std::to_string(kRuleValueMaxCharacters) + " 个字符";
    case RulePackFault::FieldHasNul:
      return head + rule + "的" + field + "含有空字符";
    case RulePackFault::TooLarge:
      return head + "文件超过 " + std::to_string(kRulePackMaxBytes / (1024 * 1024)) + " MB";
    case RulePackFault::Unreadable:
      return head + "无法读取文件";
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
