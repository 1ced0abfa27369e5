#pragma once
// What the features ask of the main window's wiring: a log line, a status refresh, a list
// read again from its table, the rule files' export and import, a rule editor opened. Each
// feature is handed only the ones it calls; App implements them.
#include <string>

#include "common/editor_opening.h"
#include "storage/rule_pack.h"

namespace vantrel {

class ActivityLog {
 public:
  virtual ~ActivityLog() = default;
  // One entry of 监控记录: the time, then the message.
  virtual void AppendLogLine(const std::string& message) = 0;
};

class StatusRefresh {
 public:
  virtual ~StatusRefresh() = default;
  virtual void RefreshStatusPanel() = 0;
  // Only when a pane would read differently from what it shows.
  virtual void RefreshStatusPanelIfStale() = 0;
};

class RuleListReload {
 public:
  virtual ~RuleListReload() = default;
  // The list filled again from its table, shown, and the status panel refreshed.
  virtual void LoadPopupRules() = 0;
  virtual void LoadProcessRules() = 0;
};

// The last two items of both list menus.
class RuleFileCommands {
 public:
  virtual ~RuleFileCommands() = default;
  virtual void ExportRules(RuleKind kind) = 0;
  virtual void ImportRulesFromDialog() = 0;
};

// Each runs its rule editor as `opening` says and returns once what it held is stored or
// given up; the wiring builds the editor with the ports it needs.
class EditorLauncher {
 public:
  virtual ~EditorLauncher() = default;
  virtual void RunPopupEditor(EditorOpening opening) = 0;
  virtual void RunProcessEditor(EditorOpening opening) = 0;
};

}  // namespace vantrel
