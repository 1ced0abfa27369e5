#pragma once
// The process rule editor " 进程信息 1.0.2": capture a main program's window by dragging,
// type the rule text, and on closing store the rule.
#include <optional>
#include <string>
#include <vector>

#include "common/editor_opening.h"
#include "common/logic_ports.h"
#include "platform/dialogs.h"
#include "platform/editor_windows.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/icon_pictures.h"
#include "platform/main_view.h"
#include "platform/pointer_windows.h"
#include "platform/process_ports.h"
#include "platform/table_model.h"
#include "process/process_texts.h"
#include "storage/rule_store.h"
#include "storage/rule_text_limits.h"
#include "storage/rules.h"

namespace vantrel {

struct ProcessEditorPorts {
  Dialogs& dialogs;
  MainView& view;
  const PointerWindows& pointer;
  const WindowLookup& windowLookup;
  const WindowInspection& windowInspection;
  const Processes& processes;
  EventLoop& eventLoop;
  const FileSystem& files;
  const IconPictures& icons;
};

// Where a saved rule goes.
struct ProcessEditorShared {
  RuleStore& store;
  RuleListReload& lists;
};

class ProcessRuleEditor final : public ProcessEditorEvents {
 public:
  // Fixed when it opens, as for the pop-up rule editor: in modify mode `opened` is the
  // selected rule of 进程列表, copied now, record number included (none: no row was
  // selected). An editor whose save failed or whose rule text was sent back to be fixed is
  // run again as it is, showing what it held.
  ProcessRuleEditor(ProcessEditorPorts ports, ProcessEditorShared shared, const ProcessRule* opened,
                    EditorOpening opening);

  const EditorOpening& Opening() const { return m_opening; }

  void OnCreated(ProcessEditorView& view) override;
  void OnIconPress() override;
  void OnIconRelease() override;
  void OnTick() override;
  void OnClosing() override;

  // The fields' values when they were not stored although the user meant to (the statement
  // failed, or the user chose to fix the rule text): the editor opens again with them.
  const std::optional<ProcessRule>& Unsaved() const { return m_unsaved; }

 private:
  void ProcessCaptureTick();
  ProcessRule FieldsAsRule() const;
  void SaveNewProcessRule();
  void SaveChangedProcessRule();
  bool RuleTextAccepted();
  bool CaptureGivenUp();

  ProcessEditorPorts m_ports;
  ProcessEditorShared m_shared;
  EditorOpening m_opening;
  ProcessEditorView* m_view = nullptr;
  bool m_capturing = false;
  ProcessRule m_opened;  // the selected rule as it was when the editor opened (modify mode)
  std::optional<ProcessRule> m_carried;
  std::optional<ProcessRule> m_unsaved;
};

// The save-time check's question for rule-text entries that name no process.
std::string NamelessEntriesQuestion(const std::vector<std::string>& entries);
// The question for a rule text that cannot be saved (too many entries, an empty one),
// naming the rule by its process name; "" when the text may be saved.
std::string RefusedRuleTextQuestion(const std::string& processName, const RuleTextCheck& check);

}  // namespace vantrel
