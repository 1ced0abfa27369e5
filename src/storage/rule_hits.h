#pragma once
// A rule's hits: what the monitors report when a rule acts, and how the stored count reads.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/rule_database.h"
#include "storage/rules.h"

namespace vantrel {

// Told once for every action a monitor logs and counts: a pop-up closed or hidden, a
// leftover child ended. The rule is named by its record number; one that is no longer
// stored (deleted meanwhile) is passed over. Recording never stops the action it follows.
class RuleHitCounter {
 public:
  virtual ~RuleHitCounter() = default;
  virtual void PopupRuleHit(RecordId record) = 0;
  virtual void ProcessRuleHit(RecordId record) = 0;
};

// The hits of one rule since they were last written: how many, and when the last came.
struct RuleHitsSince {
  RecordId record = 0;
  std::uint64_t count = 0;
  std::string last;
  bool operator==(const RuleHitsSince&) const = default;
};

// Where hits are kept: what the recorder gathered, written in one transaction.
class RuleHitStore {
 public:
  virtual ~RuleHitStore() = default;
  // Adds each rule's hits to its stored count and sets its last hit; all or nothing. A
  // record no longer stored is passed over. A file another program holds locked fails it
  // at once (LastFault kLocked): hits are not worth a wait on the window's thread.
  virtual bool RecordHits(const std::vector<RuleHitsSince>& popup, const std::vector<RuleHitsSince>& process) = 0;
  virtual StatementFault LastFault() const = 0;
};

// 命中次数 and 最近命中 as stored: a count that is not a whole number of at least 0 (a
// file edited elsewhere, a column that could not be added) reads as 0.
RuleHits HitsFromValues(const std::string& count, const std::string& last);

}  // namespace vantrel
