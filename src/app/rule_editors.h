#pragma once
// The rule editors as the lists and the tray open them: each run builds its editor over the
// ports it needs, on the list's selected row as it is at that moment.
#include "common/logic_ports.h"
#include "platform/editor_windows.h"
#include "platform/table_model.h"
#include "popup/popup_rule_editor.h"
#include "process/process_rule_editor.h"
#include "storage/rule_list.h"

namespace vantrel {

class RuleEditors final : public EditorLauncher {
 public:
  // Each list is the view of its rules: its selection is the index of the chosen rule.
  struct PopupSide {
    PopupEditorPorts ports;
    PopupEditorShared shared;
    const TableModel& list;
    const PopupRules& rules;
  };
  struct ProcessSide {
    ProcessEditorPorts ports;
    ProcessEditorShared shared;
    const TableModel& list;
    const ProcessRules& rules;
  };
  RuleEditors(EditorWindows& windows, PopupSide popup, ProcessSide process)
      : m_windows(windows), m_popup(popup), m_process(process) {}

  void RunPopupEditor(EditorOpening opening) override;
  void RunProcessEditor(EditorOpening opening) override;

 private:
  EditorWindows& m_windows;
  PopupSide m_popup;
  ProcessSide m_process;
};

}  // namespace vantrel
