#include "app/rule_hit_recorder.h"

#include <utility>
#include <vector>

#include "app/activity_log.h"
#include "app/rule_list_views.h"

namespace vantrel {

namespace {

std::vector<RuleHitsSince> Listed(const std::map<RecordId, RuleHitsSince>& waiting) {
  std::vector<RuleHitsSince> list;
  list.reserve(waiting.size());
  for (const auto& entry : waiting) list.push_back(entry.second);
  return list;
}

}  // namespace

std::string RuleHitRecorder::Now() const { return FormatLogTime(m_clock.Now(), true); }

void RuleHitRecorder::Note(Waiting& waiting, RecordId record, std::string when) {
  RuleHitsSince& hits = waiting[record];
  hits.record = record;
  ++hits.count;
  hits.last = std::move(when);
}

void RuleHitRecorder::PopupRuleHit(RecordId record) { Note(m_popup, record, Now()); }

void RuleHitRecorder::ProcessRuleHit(RecordId record) { Note(m_process, record, Now()); }

void RuleHitRecorder::OnTick() {
  if (m_clock.TickCount() - m_lastWrite >= static_cast<std::uint64_t>(kHitWriteEveryMs)) WriteNow();
  RedrawChangedLists();
}

// A hit the store could not keep (a read-only or vanished file) is not shown either: the
// list never promises what the next start would not show. Hits that met a lock another
// program holds wait for the next write instead.
bool RuleHitRecorder::WriteNow() {
  m_lastWrite = m_clock.TickCount();
  if (m_popup.empty() && m_process.empty()) return true;
  const std::vector<RuleHitsSince> popup = Listed(m_popup), process = Listed(m_process);
  if (!m_shared.store.RecordHits(popup, process)) {
    if (m_shared.store.LastFault() != StatementFault::kLocked) {
      m_popup.clear();
      m_process.clear();
    }
    return false;
  }
  m_popup.clear();
  m_process.clear();
  for (const RuleHitsSince& hits : popup)
    if (const PopupRule* rule = m_shared.popupRules.NoteHits(hits.record, hits.count, hits.last)) {
      ShowPopupRuleHits(*rule, m_shared.popupTable);
      m_popupChanged = true;
    }
  for (const RuleHitsSince& hits : process)
    if (const ProcessRule* rule = m_shared.processRules.NoteHits(hits.record, hits.count, hits.last)) {
      ShowProcessRuleHits(*rule, m_shared.processTable);
      m_processChanged = true;
    }
  // Sorted once for the whole batch, not once a hit.
  if (m_popupChanged) m_shared.popupTable.ApplySort();
  if (m_processChanged) m_shared.processTable.ApplySort();
  return true;
}

void RuleHitRecorder::RedrawChangedLists() {
  if (std::exchange(m_popupChanged, false)) m_view.ListChanged(ListId::弹窗拦截列表);
  if (std::exchange(m_processChanged, false)) m_view.ListChanged(ListId::进程列表);
}

}  // namespace vantrel
