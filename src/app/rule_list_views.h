#pragma once
// 弹窗拦截列表 and 进程列表 as the main window shows them: drawn from the rules, one row
// per rule. Rows are added in the rules' order and then sorted as the user chose by a
// column header: a row's TableModel::SourceOf is the index of its rule.
#include <string>

#include "platform/file_system.h"
#include "platform/table_model.h"
#include "platform/version_info.h"
#include "storage/rule_list.h"

namespace vantrel {

// The 文件描述 column is read from each source file, except from a path that may not be
// opened to show a rule (path_kinds.h; mapped network drives too when `files` is given):
// drawing the list must never reach another machine.
void ShowPopupRules(const PopupRules& rules, const VersionInfo& versions, TableModel& table,
                    const FileSystem* files = nullptr);
void ShowProcessRules(const ProcessRules& rules, TableModel& table);

// 匹配方式 of a rule's row: "精确", "标题通配" or "来源程序", and " + 仅限来源程序" after it
// for a rule limited to its source program.
std::string MatchCell(const PopupRule& rule);

// 启用 of a rule's row: "是", or "已停用" for a rule switched off.
const char* EnabledCell(bool enabled);

// The rule's row shows its hits as they now are; the caller sorts the rows again once
// (TableModel::ApplySort) after the last of a batch.
void ShowPopupRuleHits(const PopupRule& rule, TableModel& table);
void ShowProcessRuleHits(const ProcessRule& rule, TableModel& table);

}  // namespace vantrel
