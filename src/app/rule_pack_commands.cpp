#include "app/rule_pack_commands.h"

#include <optional>
#include <utility>

#include "app/rule_review.h"
#include "app/texts.h"
#include "storage/rule_file.h"

namespace vantrel {

namespace {

// The planned rules of the file, in file order; nullopt when the table could not be read.
template <typename Rule>
std::optional<std::vector<Rule>> PlanAdditions(const std::optional<std::vector<Rule>>& present,
                                               const std::vector<Rule>& incoming, MergePlan& plan) {
  if (!present) return std::nullopt;
  plan = PlanMerge(*present, incoming);
  std::vector<Rule> added;
  added.reserve(plan.added.size());
  for (const std::size_t i : plan.added) added.push_back(incoming[i]);
  return added;
}

// Adds them in one transaction.
template <typename Rule>
bool AddAll(RuleStore& store, const std::optional<std::vector<Rule>>& rules) {
  return rules && store.AddAll(*rules);
}

}  // namespace

void RulePackCommands::Fail(const std::string& message) {
  m_ports.dialogs.Beep();
  m_ports.dialogs.ShowWarning(message);
}

void RulePackCommands::ExportRules(RuleKind kind) {
  const std::string path =
      m_ports.fileDialogs.ChooseSaveFile(kind == RuleKind::Popup ? text::kPopupPackFileName : text::kProcessPackFileName);
  if (path.empty()) return;
  RulePack pack;
  pack.kind = kind;
  bool read = false;
  if (kind == RuleKind::Popup) {
    auto rules = m_store.LoadPopupRules();
    if ((read = rules.has_value())) pack.popupRules = std::move(*rules);
  } else {
    auto rules = m_store.LoadProcessRules();
    if ((read = rules.has_value())) pack.processRules = std::move(*rules);
  }
  if (!read) {
    Fail(text::kExportReadFailed);
    return;
  }
  if (!WriteRuleFile(path, SerializeRulePack(pack))) {
    Fail(text::kExportWriteFailed + path);
    return;
  }
  m_ports.log.AppendLogLine(text::kLogRulesExported + std::to_string(pack.RuleCount()) + text::kLogRulesUnit + path);
  m_ports.dialogs.ShowMessage(text::kExportedHead + std::to_string(pack.RuleCount()) + text::kExportedMiddle + path);
}

void RulePackCommands::ImportRulesFromDialog() {
  const std::string path = m_ports.fileDialogs.ChooseOpenFile();
  if (!path.empty()) ImportRuleFile(path);
}

void RulePackCommands::ImportRuleFile(const std::string& path) {
  auto bytes = ReadRuleFile(path);
  RulePackResult parsed = std::holds_alternative<RulePackError>(bytes)
                              ? RulePackResult(std::get<RulePackError>(bytes))
                              : ParseRulePack(std::get<std::string>(bytes));
  if (const auto* error = std::get_if<RulePackError>(&parsed)) {
    Fail(DescribeRulePackError(*error));
    return;
  }
  const RulePack& pack = std::get<RulePack>(parsed);

  MergePlan plan;
  const bool popup = pack.kind == RuleKind::Popup;
  const auto popupAdditions =
      popup ? PlanAdditions(m_store.LoadPopupRules(), pack.popupRules, plan) : std::nullopt;
  const auto processAdditions =
      popup ? std::nullopt : PlanAdditions(m_store.LoadProcessRules(), pack.processRules, plan);
  if (!popupAdditions && !processAdditions) {
    Fail(text::kImportReadDatabaseFailed);
    return;
  }

  const std::vector<std::string> concerns = ReviewImportedRules(pack, plan);
  if (!concerns.empty()) {
    std::string question = text::kReviewHeading;
    for (const std::string& concern : concerns) question += "\n" + concern;
    question += std::string("\n\n") + text::kReviewQuestion;
    if (!m_ports.dialogs.Ask(question)) return;
  }

  if (!(popup ? AddAll(m_store, popupAdditions) : AddAll(m_store, processAdditions))) {
    Fail(text::kImportWriteFailed);
    return;
  }
  // The list first, and in view (a file goes to the table its kind names, whichever list
  // it was imported from), so the message box stands over the rules it reports.
  if (pack.kind == RuleKind::Popup) {
    m_ports.lists.LoadPopupRules();
    m_ports.view.ShowList(ListId::弹窗拦截列表);
  } else {
    m_ports.lists.LoadProcessRules();
    m_ports.view.ShowList(ListId::进程列表);
  }
  const std::string outcome = text::kImportedHead + std::to_string(plan.added.size()) + text::kImportedMiddle +
                              std::to_string(plan.skipped) + text::kImportedTail;
  m_ports.log.AppendLogLine(text::kLogLinePrefix + outcome + " " + path);
  m_ports.dialogs.ShowMessage(outcome);
}

void RulePackCommands::ImportDroppedFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) ImportRuleFile(path);
}

std::vector<std::string> RulePackCommands::ReviewImportedRules(const RulePack& pack, const MergePlan& plan) {
  // Only the rules that would be added: a duplicate changes nothing, whatever it says.
  std::vector<RuleConcern> concerns;
  if (pack.kind == RuleKind::Popup) {
    std::vector<PopupRule> adding;
    for (const std::size_t i : plan.added) adding.push_back(pack.popupRules[i]);
    concerns = ReviewPopupRules(adding);
  } else {
    std::vector<ProcessRule> adding;
    for (const std::size_t i : plan.added) adding.push_back(pack.processRules[i]);
    concerns = ReviewProcessRules(adding, m_ports.processes.Snapshot());
  }
  std::vector<std::string> texts;
  texts.reserve(concerns.size());
  for (const RuleConcern& concern : concerns) {
    if (concern.index >= plan.added.size()) continue;
    texts.push_back(text::kConcernRulePrefix + std::to_string(plan.added[concern.index] + 1) + text::kConcernRuleSuffix +
                    concern.text);
  }
  return texts;
}

}  // namespace vantrel
