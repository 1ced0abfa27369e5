#pragma once
// A rule's hits: what the monitors report when a rule acts, and how the stored count reads.
#include <string>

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

// 命中次数 and 最近命中 as stored: a count that is not a whole number of at least 0 (a
// file edited elsewhere, a column that could not be added) reads as 0.
RuleHits HitsFromValues(const std::string& count, const std::string& last);

}  // namespace vantrel
