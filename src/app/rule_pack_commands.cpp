#include "app/rule_pack_commands.h"

#include <optional>
#include <utility>

#include "app/app.h"
#include "app/rule_pack_texts.h"
#include "app/rule_review.h"
#include "storage/rule_file.h"
#include "storage/statements.h"

namespace vantrel {

namespace {

std::optional<std::vector<PopupRule>> StoredPopupRules(RuleDatabase& db) {
  const auto rows = db.Select(kSelectPopupRules);
  if (!rows) return std::nullopt;
  std::vector<PopupRule> rules;
  rules.reserve(rows->size());
  for (const Record& row : *rows)
    rules.push_back({row.Get("窗口标题"), row.Get("窗口类名"), row.Get("窗口大小"), row.Get("拦截方式"), row.Get("弹窗来源")});
  return rules;
}

std::optional<std::vector<ProcessRule>> StoredProcessRules(RuleDatabase& db) {
  const auto rows = db.Select(kSelectProcessRules);
  if (!rows) return std::nullopt;
  std::vector<ProcessRule> rules;
  rules.reserve(rows->size());
  for (const Record& row : *rows)
    rules.push_back({row.Get("主程序名"), row.Get("进程名称"), row.Get("规则文本"), row.Get("文件路径")});
  return rules;
}

void Fail(App& app, const std::string& message) {
  app.Ports().dialogs.Beep();
  app.Ports().dialogs.ShowMessage(message);
}

// The inserts of the planned rules, in file order; nullopt when the table could not be read.
template <typename Rule, typename Read, typename Build>
std::optional<std::vector<std::string>> PlanInserts(RuleDatabase& db, const std::vector<Rule>& incoming, Read read,
                                                    Build build, MergePlan& plan) {
  const auto present = read(db);
  if (!present) return std::nullopt;
  plan = PlanMerge(*present, incoming);
  std::vector<std::string> statements;
  statements.reserve(plan.added.size());
  for (const std::size_t i : plan.added) statements.push_back(build(incoming[i]));
  return statements;
}

}  // namespace

void ExportRules(App& app, RuleKind kind) {
  const std::string path =
      app.Ports().fileDialogs.ChooseSaveFile(kind == RuleKind::Popup ? text::kPopupPackFileName : text::kProcessPackFileName);
  if (path.empty()) return;
  RuleDatabase& db = app.Model().数据库连接1;
  RulePack pack;
  pack.kind = kind;
  bool read = false;
  if (kind == RuleKind::Popup) {
    auto rules = StoredPopupRules(db);
    if ((read = rules.has_value())) pack.popupRules = std::move(*rules);
  } else {
    auto rules = StoredProcessRules(db);
    if ((read = rules.has_value())) pack.processRules = std::move(*rules);
  }
  if (!read) {
    Fail(app, text::kExportReadFailed);
    return;
  }
  if (!WriteRuleFile(path, SerializeRulePack(pack))) {
    Fail(app, text::kExportWriteFailed + path);
    return;
  }
  app.AppendLogLine(text::kLogRulesExported + std::to_string(pack.RuleCount()) + " 条 " + path);
}

void ImportRulesFromDialog(App& app) {
  const std::string path = app.Ports().fileDialogs.ChooseOpenFile();
  if (!path.empty()) ImportRuleFile(app, path);
}

void ImportRuleFile(App& app, const std::string& path) {
  auto bytes = ReadRuleFile(path);
  RulePackResult parsed = std::holds_alternative<RulePackError>(bytes)
                              ? RulePackResult(std::get<RulePackError>(bytes))
                              : ParseRulePack(std::get<std::string>(bytes));
  if (const auto* error = std::get_if<RulePackError>(&parsed)) {
    Fail(app, DescribeRulePackError(*error));
    return;
  }
  const RulePack& pack = std::get<RulePack>(parsed);

  RuleDatabase& db = app.Model().数据库连接1;
  MergePlan plan;
  const auto statements =
      pack.kind == RuleKind::Popup
          ? PlanInserts(db, pack.popupRules, StoredPopupRules, AddPopupRuleStatement, plan)
          : PlanInserts(db, pack.processRules, StoredProcessRules, AddProcessRuleStatement, plan);
  if (!statements) {
    Fail(app, text::kImportReadDatabaseFailed);
    return;
  }

  const std::vector<std::string> concerns = ReviewImportedRules(app, pack, plan);
  if (!concerns.empty()) {
    std::string question = text::kReviewHeading;
    for (const std::string& concern : concerns) question += "\n" + concern;
    question += std::string("\n\n") + text::kReviewQuestion;
    if (!app.Ports().dialogs.Ask(question)) return;
  }

  if (!db.ExecuteTransaction(*statements)) {
    Fail(app, text::kImportWriteFailed);
    return;
  }
  // The list first, so the message box stands over the rules it reports.
  if (pack.kind == RuleKind::Popup) {
    app.LoadPopupRules();
  } else {
    app.LoadProcessRules();
  }
  const std::string outcome =
      "导入规则 " + std::to_string(plan.added.size()) + " 条，跳过重复 " + std::to_string(plan.skipped) + " 条";
  app.AppendLogLine(text::kLogLinePrefix + outcome + " " + path);
  app.Ports().dialogs.ShowMessage(outcome);
}

void ImportDroppedFiles(App& app, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) ImportRuleFile(app, path);
}

std::vector<std::string> ReviewImportedRules(App& app, const RulePack& pack, const MergePlan& plan) {
  // Only the rules that would be added: a duplicate changes nothing, whatever it says.
  std::vector<RuleConcern> concerns;
  if (pack.kind == RuleKind::Popup) {
    std::vector<PopupRule> adding;
    for (const std::size_t i : plan.added) adding.push_back(pack.popupRules[i]);
    concerns = ReviewPopupRules(adding);
  } else {
    std::vector<ProcessRule> adding;
    for (const std::size_t i : plan.added) adding.push_back(pack.processRules[i]);
    concerns = ReviewProcessRules(adding, app.Ports().processes.Snapshot());
  }
  std::vector<std::string> texts;
  texts.reserve(concerns.size());
  for (const RuleConcern& concern : concerns) {
    if (concern.index >= plan.added.size()) continue;
    texts.push_back("第 " + std::to_string(plan.added[concern.index] + 1) + " 条规则：" + concern.text);
  }
  return texts;
}

}  // namespace vantrel
