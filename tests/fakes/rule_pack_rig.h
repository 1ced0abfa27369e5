#pragma once
// The rule-file commands alone over the simulated desktop: a real rule database in a folder
// of the test's own, the two rule lists refilled from it as the main window refills them, and
// the log recorded as the log box would show it.
#include <vector>

#include "app/list_columns.h"
#include "app/rule_list_views.h"
#include "app/rule_pack_commands.h"
#include "common/logic_ports.h"
#include "fakes/editor_rigs.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "platform/table_model.h"
#include "storage/rule_database.h"
#include "storage/rule_list.h"
#include "storage/rule_store.h"

namespace vantrel::fakes {

// Each list's rules read again from their table and its rows drawn from them, as the main
// window does after a change; each reload counted.
class RuleListsReload final : public RuleListReload {
 public:
  RuleListsReload(RuleStore& store, FakeDesktop& desktop) : m_store(store), m_desktop(desktop) {}
  void LoadPopupRules() override {
    ++popupLoads;
    popupRules.Replace(m_store.LoadPopupRules().value_or(std::vector<PopupRule>{}));
    ShowPopupRules(popupRules, m_desktop.versions, popupList, &m_desktop.files);
  }
  void LoadProcessRules() override {
    ++processLoads;
    processRules.Replace(m_store.LoadProcessRules().value_or(std::vector<ProcessRule>{}));
    ShowProcessRules(processRules, processList);
  }

  PopupRules popupRules;
  ProcessRules processRules;
  TableModel popupList = MakePopupRuleTable();
  TableModel processList = MakeProcessRuleTable();
  int popupLoads = 0;
  int processLoads = 0;

 private:
  RuleStore& m_store;
  FakeDesktop& m_desktop;
};

struct RulePackRig {
  FakeDesktop desktop;
  RuleDatabaseFolder files{"vantrel-rulepack-"};
  RuleDatabase db;
  RuleStore store{db};
  RuleListsReload lists{store, desktop};
  RecordingLog log{desktop.clock};
  RulePackCommands commands{{.fileDialogs = desktop.fileDialogs,
                             .dialogs = desktop.dialogs,
                             .processes = desktop.processes,
                             .log = log,
                             .lists = lists,
                             .view = desktop.view},
                            store};

  RulePackRig() { EXPECT_TRUE(db.ConnectDatabase(files.Path())); }
};

}  // namespace vantrel::fakes
