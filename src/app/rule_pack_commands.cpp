/*
 * Runs the rule-file commands over the store and the UI ports. Export loads every rule of one kind
 * and writes them as a pack to the chosen file. Import reads and checks a file, plans additions
 * against the user table, asks about any concerns and applies the plan. It then reloads the list,
 * shows it, and reports the counts in the log and a message. Each failure beeps and warns through
 * Fail.
 */
#include "app/rule_pack_commands.h"

#include <utility>

#include "app/texts.h"
#include "rulepacks/rule_import.h"
#include "storage/rule_file.h"
#include "storage/rule_kinds.h"

namespace vantrel {

namespace {

// The list that shows the rules of the kind.
ListId ListOf(RuleKind kind) { return kind == RuleKind::Popup ? ListId::弹窗拦截列表 : ListId::进程列表; }

// The running processes, read only where a review needs them.
std::vector<ProcessEntry> RunningFor(const std::vector<PopupRule>&, const Processes&) { return {}; }
// Overload resolution on the rule vector's type chooses this: popup rules get an empty list
// because their review needs no processes, and process rules get the current snapshot.
std::vector<ProcessEntry> RunningFor(const std::vector<ProcessRule>&, const Processes& processes) {
  return processes.Snapshot();
}

}  // namespace

void RulePackCommands::Fail(const std::string& message) {
  m_ports.dialogs.Beep();
  m_ports.dialogs.ShowWarning(message);
}

void RulePackCommands::ExportRules(RuleKind kind) {
  if (kind == RuleKind::Popup) Export<PopupRule>(text::kPopupPackFileName);
  else Export<ProcessRule>(text::kProcessPackFileName);
}

template <typename Rule>
void RulePackCommands::Export(const char* suggestedName) {
  // An empty path ends the command silently, before the store is read.
  const std::string path = m_ports.fileDialogs.ChooseSaveFile(suggestedName);
  if (path.empty()) return;
  auto rules = m_store.Load<Rule>();
  if (!rules) {
    Fail(text::kExportReadFailed);
    return;
  }
  RulePack pack;
  // The traits give the pack's kind tag and the vector in the pack that holds this rule type, so
  // one template serves both kinds.
  pack.kind = RuleKindTraits<Rule>::kKind;
  RuleKindTraits<Rule>::RulesOf(pack) = std::move(*rules);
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
  const RulePackResult checked = ReadRulePackFile(path);
  // A read or check error is described to the user, and nothing reaches the store.
  if (const auto* error = std::get_if<RulePackError>(&checked)) {
    Fail(DescribeRulePackError(*error));
    return;
  }
  // A file goes to the table its kind names, whichever list it was imported from.
  const RulePack& pack = std::get<RulePack>(checked);
  if (pack.kind == RuleKind::Popup) Import(pack.popupRules, path);
  else Import(pack.processRules, path);
}

template <typename Rule>
void RulePackCommands::Import(const std::vector<Rule>& incoming, const std::string& path) {
  UserRuleTable<Rule> table(m_store);
  // The plan is made against the table as it is now; a null plan means the database could not be
  // read.
  const auto plan = PlanImport(table, incoming, RunningFor(incoming, m_ports.processes));
  if (!plan) {
    Fail(text::kImportReadDatabaseFailed);
    return;
  }
  // A no at the review ends the import quietly, with nothing written and no message.
  if (!AgreesDespite(plan->concerns)) return;
  if (!ApplyImport(table, *plan)) {
    Fail(text::kImportWriteFailed);
    return;
  }
  // The list first, and in view, so the message box stands over the rules it reports.
  constexpr RuleKind kind = RuleKindTraits<Rule>::kKind;
  // if constexpr picks the reload at compile time from the template's rule type.
  if constexpr (kind == RuleKind::Popup) m_ports.lists.LoadPopupRules();
  else m_ports.lists.LoadProcessRules();
  m_ports.view.ShowList(ListOf(kind));
  // Reports the plan's count of added rules and its count of skipped duplicates.
  const std::string outcome = text::kImportedHead + std::to_string(plan->additions.size()) + text::kImportedMiddle +
                              std::to_string(plan->duplicates) + text::kImportedTail;
  m_ports.log.AppendLogLine(text::kLogLinePrefix + outcome + " " + path);
  m_ports.dialogs.ShowMessage(outcome);
}

bool RulePackCommands::AgreesDespite(const std::vector<RuleConcern>& concerns) {
  if (concerns.empty()) return true;
  std::string question = text::kReviewHeading;
  for (const RuleConcern& concern : concerns)
    question += "\n" + (text::kConcernRulePrefix + std::to_string(concern.index + 1) + text::kConcernRuleSuffix +
                        DescribeRuleConcern(concern));
  question += std::string("\n\n") + text::kReviewQuestion;
  return m_ports.dialogs.Ask(question);
}

void RulePackCommands::ImportDroppedFiles(const std::vector<std::string>& paths) {
  // Files are imported one after another; a failed file shows its warning, and the loop goes on
  // with the next file.
  for (const std::string& path : paths) ImportRuleFile(path);
}

}  // namespace vantrel
