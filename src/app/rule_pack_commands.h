#pragma once
// Export and import of rule files: the last two items of both list menus, and rule files
// dropped on the main window.
#include <string>
#include <vector>

#include "storage/rule_pack.h"

namespace vantrel {

class App;

// Every rule of the kind (the lists allow one selected row only, so never just a
// selection) into a file chosen in the save dialog.
void ExportRules(App& app, RuleKind kind);
// A file chosen in the open dialog, imported as ImportRuleFile does.
void ImportRulesFromDialog(App& app);
// Reads and checks the whole file, then adds its new rules to the table of the file's
// kind in one transaction; duplicates are skipped. A bad file changes nothing and says why.
void ImportRuleFile(App& app, const std::string& path);
// Each dropped file in turn, each on its own.
void ImportDroppedFiles(App& app, const std::vector<std::string>& paths);

// What the review of the rules about to be added (duplicates left out) finds worth asking
// about, one text per concern, each naming its rule by its position in the file. Empty:
// nothing to ask.
std::vector<std::string> ReviewImportedRules(App& app, const RulePack& pack, const MergePlan& plan);

}  // namespace vantrel
