#pragma once
// The text of every statement the program runs. Values go between single quotes with each
// quote doubled, so a value can never end its literal early; a record number is appended
// as it is, and an empty one (no row selected) gives a statement that fails.
#include <string>

#include "storage/rules.h"

namespace vantrel {

inline constexpr const char* kSelectPopupRules = "select * from 弹窗拦截";
inline constexpr const char* kSelectProcessRules = "select * from 进程列表";

std::string QuoteValue(const std::string& value);

std::string AddPopupRuleStatement(const PopupRule& rule);
std::string ChangePopupRuleStatement(const PopupRule& rule, const std::string& recordNumber);
std::string DeletePopupRuleStatement(const std::string& recordNumber);

std::string AddProcessRuleStatement(const ProcessRule& rule);
std::string ChangeProcessRuleStatement(const ProcessRule& rule, const std::string& recordNumber);
std::string DeleteProcessRuleStatement(const std::string& recordNumber);

}  // namespace vantrel
