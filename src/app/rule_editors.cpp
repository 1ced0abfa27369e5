#include "app/rule_editors.h"

namespace vantrel {

void RuleEditors::RunPopupEditor(EditorOpening opening) {
  PopupRuleEditor editor(m_popupPorts, m_popupShared, m_popupList, opening);
  editor.Run(m_windows);
}

void RuleEditors::RunProcessEditor(EditorOpening opening) {
  ProcessRuleEditor editor(m_processPorts, m_processShared, m_processList, opening);
  editor.Run(m_windows);
}

}  // namespace vantrel
