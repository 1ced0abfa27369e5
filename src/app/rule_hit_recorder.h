#pragma once
// A rule's hits as the monitors report them: gathered in memory and written in one
// transaction every few seconds and when the program ends, then shown in the rules' rows;
// the lists are redrawn at the monitors' next tick. A burst of a thousand hits is one
// write, not a thousand synced ones on the window's thread.
#include <cstdint>
#include <map>

#include "platform/clock.h"
#include "platform/main_view.h"
#include "platform/table_model.h"
#include "storage/rule_hits.h"
#include "storage/rule_list.h"

namespace vantrel {

// How long hits wait in memory at most before they are written: what a program that is
// killed can lose. A tick comes every second, so the write follows within a second of it.
inline constexpr int kHitWriteEveryMs = 3000;

struct RuleHitRecorderShared {
  RuleHitStore& store;
  PopupRules& popupRules;
  ProcessRules& processRules;
  TableModel& popupTable;    // 弹窗拦截列表
  TableModel& processTable;  // 进程列表
};

class RuleHitRecorder final : public RuleHitCounter {
 public:
  RuleHitRecorder(const Clock& clock, MainView& view, RuleHitRecorderShared shared)
      : m_clock(clock), m_view(view), m_shared(shared), m_lastWrite(clock.TickCount()) {}

  // Noted in memory only: nothing is written or drawn under a monitor's pass.
  void PopupRuleHit(RecordId record) override;
  void ProcessRuleHit(RecordId record) override;

  // A timer's tick: the hits are written once their time has come, then the lists whose
  // rows changed are redrawn.
  void OnTick();
  // Writes what is waiting now (the program is ending); the rows show it. False when the
  // store could not keep it.
  bool WriteNow();

 private:
  using Waiting = std::map<RecordId, RuleHitsSince>;
  // The log's time format on a 24-hour clock, whatever the locale: a text that sorts
  // as the times do.
  std::string Now() const;
  static void Note(Waiting& waiting, RecordId record, std::string when);
  void RedrawChangedLists();

  const Clock& m_clock;
  MainView& m_view;
  RuleHitRecorderShared m_shared;
  std::uint64_t m_lastWrite;
  Waiting m_popup, m_process;
  bool m_popupChanged = false;
  bool m_processChanged = false;
};

}  // namespace vantrel
