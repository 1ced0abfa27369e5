/*
 * Reads a rule pack file and checks its bytes. A read error is returned as it is; otherwise the
 * bytes go through the same check as downloaded ones.
 */
#include "rulepacks/rule_import.h"

#include <variant>

#include "storage/rule_file.h"

namespace vantrel {

RulePackResult ReadRulePackFile(const std::string& path) {
  auto bytes = ReadRuleFile(path);
  if (auto* error = std::get_if<RulePackError>(&bytes)) return std::move(*error);
  return CheckRulePack(std::get<std::string>(bytes));
}

RulePackResult CheckRulePack(std::string_view bytes) { return ParseRulePack(bytes); }

}  // namespace vantrel
