#pragma once
// The rule editors as the lists and the tray open them: each run builds its editor over the
// ports it needs, on the list's selected row as it is at that moment.
#include "common/logic_ports.h"
#include "platform/editor_windows.h"
#include "platform/table_model.h"
#include "popup/popup_rule_editor.h"
#include "process/process_rule_editor.h"

namespace vantrel {

class RuleEditors final : public EditorLauncher {
 public:
  RuleEditors(EditorWindows& windows, PopupEditorPorts popupPorts, PopupEditorShared popupShared,
              const TableModel& popupList, ProcessEditorPorts processPorts, ProcessEditorShared processShared,
              const TableModel& processList)
      : m_windows(windows),
        m_popupPorts(popupPorts),
        m_popupShared(popupShared),
        m_popupList(popupList),
        m_processPorts(processPorts),
        m_processShared(processShared),
        m_processList(processList) {}

  void RunPopupEditor(EditorOpening opening) override;
  void RunProcessEditor(EditorOpening opening) override;

 private:
  EditorWindows& m_windows;
  PopupEditorPorts m_popupPorts;
  PopupEditorShared m_popupShared;
  const TableModel& m_popupList;
  ProcessEditorPorts m_processPorts;
  ProcessEditorShared m_processShared;
  const TableModel& m_processList;
};

}  // namespace vantrel
