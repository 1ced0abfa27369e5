#pragma once
// A rule's hits as the monitors report them: stored with the rule and written into its row
// at once, without reading the list again; the list is redrawn at the monitors' next tick.
#include "platform/clock.h"
#include "platform/main_view.h"
#include "platform/table_model.h"
#include "storage/rule_hits.h"
#include "storage/rule_list.h"
#include "storage/rule_store.h"

namespace vantrel {

struct RuleHitRecorderShared {
  RuleStore& store;
  PopupRules& popupRules;
  ProcessRules& processRules;
  TableModel& popupTable;    // 弹窗拦截列表
  TableModel& processTable;  // 进程列表
};

class RuleHitRecorder final : public RuleHitCounter {
 public:
  RuleHitRecorder(const Clock& clock, MainView& view, RuleHitRecorderShared shared)
      : m_clock(clock), m_view(view), m_shared(shared) {}

  // A hit the store could not keep (a read-only or vanished file) is not shown either:
  // the list never promises what the next start would not show. The monitor acts on.
  void PopupRuleHit(RecordId record) override;
  void ProcessRuleHit(RecordId record) override;
  // Redraws the lists whose rows took hits since the last call. Drawing a whole list under
  // every hit held up the events that came next (a burst of pop-ups waited on each
  // repaint), so the main window calls this at its monitors' ticks instead.
  void RedrawChangedLists();

 private:
  // The log's time format on a 24-hour clock, whatever the locale: a text that sorts
  // as the times do.
  std::string Now() const;

  const Clock& m_clock;
  MainView& m_view;
  RuleHitRecorderShared m_shared;
  bool m_popupChanged = false;
  bool m_processChanged = false;
};

}  // namespace vantrel
