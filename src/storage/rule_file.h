#pragma once
// A rule file on disk: read whole (within the size limit) and written whole.
#include <string>
#include <variant>

#include "storage/rule_pack.h"

namespace vantrel {

// The file's bytes, or TooLarge (checked before reading) or Unreadable.
std::variant<std::string, RulePackError> ReadRuleFile(const std::string& path);
// The file is complete or not there: written under a temporary name beside it, then
// renamed over it. False when it could not be written.
bool WriteRuleFile(const std::string& path, const std::string& bytes);

}  // namespace vantrel
