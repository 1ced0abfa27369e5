/*
 * Builds a fresh editor for each run, over the side's ports and shared state and the rule at the
 * list's selected source index, then runs it in the shared editor windows.
 */
#include "app/rule_editors.h"

namespace vantrel {

void RuleEditors::RunPopupEditor(EditorOpening opening) {
  PopupRuleEditor editor(m_popup.ports, m_popup.shared, m_popup.rules.At(m_popup.list.SelectedSource()), opening);
  editor.Run(m_windows);
}

void RuleEditors::RunProcessEditor(EditorOpening opening) {
  ProcessRuleEditor editor(m_process.ports, m_process.shared, m_process.rules.At(m_process.list.SelectedSource()),
                           opening);
  editor.Run(m_windows);
}

}  // namespace vantrel
