#pragma once
// Export and import of rule files: the last two items of both list menus, and rule files
// dropped on the main window.
#include <string>
#include <vector>

#include "common/logic_ports.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/main_view.h"
#include "platform/process_ports.h"
#include "rulepacks/rule_review.h"
#include "storage/rule_pack.h"
#include "storage/rule_store.h"

namespace vantrel {

struct RulePackPorts {
  FileDialogs& fileDialogs;
  Dialogs& dialogs;
  const Processes& processes;  // what runs now, for the review of imported rules
  ActivityLog& log;
  RuleListReload& lists;
  MainView& view;  // shows the list that received an import
};

class RulePackCommands final : public RuleFileCommands {
 public:
  RulePackCommands(RulePackPorts ports, RuleStore& store) : m_ports(ports), m_store(store) {}

  // Every rule of the kind (the lists allow one selected row only, so never just a
  // selection) into a file chosen in the save dialog.
  void ExportRules(RuleKind kind) override;
  // A file chosen in the open dialog, imported as ImportRuleFile does.
  void ImportRulesFromDialog() override;
  // Reads and checks the whole file, then adds its new rules to the table of the file's
  // kind in one transaction; duplicates are skipped. A bad file changes nothing and says why.
  // The steps are the import chain's (rulepacks/rule_import.h); this asks about the plan's
  // concerns and shows the outcome.
  void ImportRuleFile(const std::string& path);
  // Each dropped file in turn, each on its own.
  void ImportDroppedFiles(const std::vector<std::string>& paths);

 private:
  template <typename Rule>
  void Export(const char* suggestedName);
  template <typename Rule>
  void Import(const std::vector<Rule>& incoming, const std::string& path);
  // Whether the user agrees to the concerns, one line each naming its rule by its place in
  // the file; true without asking when there are none.
  bool AgreesDespite(const std::vector<RuleConcern>& concerns);
  void Fail(const std::string& message);

  RulePackPorts m_ports;
  RuleStore& m_store;
};

}  // namespace vantrel
