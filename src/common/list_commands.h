#pragma once
// The commands both rule lists' menus share: open the editor, add from the tray, delete
// the selected rule, clear them all, show a rule's file. Each list names its kind and the
// record numbers of the rules it shows.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/editor_opening.h"
#include "common/logic_ports.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/main_view.h"
#include "platform/popup_menu.h"
#include "platform/shell.h"
#include "platform/table_model.h"
#include "storage/rule_list.h"
#include "storage/rule_store.h"
#include "storage/rule_pack.h"

namespace vantrel {

// A cell of the selected row; "" when no row is selected.
const std::string& SelectedCell(const TableModel& table, std::size_t column);

// What both lists' menus call.
struct RuleListPorts {
  PopupMenus& menus;
  Dialogs& dialogs;
  MainView& view;
  EditorLauncher& editors;
  Shell& shell;
  const FileSystem& files;
  ActivityLog& log;
  RuleFileCommands& ruleFiles;
  RuleStore& store;
  RuleListReload& lists;
};

struct RuleListKind {
  RuleKind kind;
  // The record numbers of the rules the list shows, in its order.
  std::function<std::vector<RecordId>()> records;
  // Whether each of them acts (启用), in the same order.
  std::function<std::vector<bool>()> enabled;
};

// The record numbers of a list's rules, as RuleListKind reads them.
template <typename Rule>
std::function<std::vector<RecordId>()> RecordsOf(const RuleList<Rule>& rules) {
  return [&rules] {
    std::vector<RecordId> records;
    records.reserve(rules.Size());
    for (const Rule& rule : rules.All()) records.push_back(rule.record);
    return records;
  };
}

template <typename Rule>
std::function<std::vector<bool>()> EnabledOf(const RuleList<Rule>& rules) {
  return [&rules] {
    std::vector<bool> enabled;
    enabled.reserve(rules.Size());
    for (const Rule& rule : rules.All()) enabled.push_back(rule.enabled);
    return enabled;
  };
}

class RuleListCommands {
 public:
  RuleListCommands(RuleListPorts ports, RuleListKind kind, const TableModel& table)
      : m_ports(ports), m_kind(kind), m_table(table) {}

  // Hides the main window and runs the list's editor modally; a change only of a selected rule.
  void OpenEditor(EditorMode mode);
  // Whether a row is selected and names one of the list's rules.
  bool HasSelectedRule() const;
  // The tray's add item: a main window hidden before stays hidden afterwards.
  void AddFromTray();
  // Deletes the selected rule without asking; "删除数据失败" when that fails (no row
  // selected included).
  void DeleteSelected();
  // Switches the rule drawn in the list's row `row` (as shown, whatever the sort) off when
  // it acts and on when it does not, and refills the list; "修改数据失败" with the cause when
  // that fails. Nothing for a row that shows no rule.
  void SwitchRuleAt(int row);
  // Asks first; then deletes every listed rule in one transaction and refills the list, or,
  // when that fails, deletes none and says "删除数据失败" with the cause.
  void ClearAll();
  // The menus' last two items: every rule of this list to a file, and rules from one.
  void ExportRules() { m_ports.ruleFiles.ExportRules(m_kind.kind); }
  void ImportRules() { m_ports.ruleFiles.ImportRulesFromDialog(); }
  // Explorer on a rule's file; `shownLog` and the path are logged when the path was usable.
  void RevealFile(const std::string& path, const char* shownLog);

  const RuleListPorts& Ports() const { return m_ports; }
  const TableModel& Table() const { return m_table; }

 private:
  void RunEditor(EditorOpening opening);
  void Reload();

  RuleListPorts m_ports;
  RuleListKind m_kind;
  const TableModel& m_table;
};

}  // namespace vantrel
