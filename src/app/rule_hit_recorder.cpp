#include "app/rule_hit_recorder.h"

#include <utility>

#include "app/activity_log.h"
#include "app/rule_list_views.h"

namespace vantrel {

std::string RuleHitRecorder::Now() const { return FormatLogTime(m_clock.Now(), true); }

void RuleHitRecorder::PopupRuleHit(RecordId record) {
  const std::string when = Now();
  if (!m_shared.store.RecordPopupHit(record, when)) return;
  const PopupRule* rule = m_shared.popupRules.NoteHit(record, when);
  if (rule == nullptr) return;
  ShowPopupRuleHits(*rule, m_shared.popupTable);
  m_popupChanged = true;
}

void RuleHitRecorder::ProcessRuleHit(RecordId record) {
  const std::string when = Now();
  if (!m_shared.store.RecordProcessHit(record, when)) return;
  const ProcessRule* rule = m_shared.processRules.NoteHit(record, when);
  if (rule == nullptr) return;
  ShowProcessRuleHits(*rule, m_shared.processTable);
  m_processChanged = true;
}

void RuleHitRecorder::RedrawChangedLists() {
  if (std::exchange(m_popupChanged, false)) m_view.ListChanged(ListId::弹窗拦截列表);
  if (std::exchange(m_processChanged, false)) m_view.ListChanged(ListId::进程列表);
}

}  // namespace vantrel
