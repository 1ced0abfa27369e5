#pragma once
// Hits of the pop-up list's rules written where each rule is kept: the user's to their
// table, the subscribed ones (negated records) to the lists' table.
#include "storage/rule_hits.h"
#include "subscriptions/subscription_store.h"

namespace vantrel {

class SplitRuleHitStore final : public RuleHitStore {
 public:
  SplitRuleHitStore(RuleHitStore& own, SubscriptionStore& lists, RuleDatabase& db)
      : m_own(own), m_lists(lists), m_db(db) {}
  bool RecordHits(const std::vector<RuleHitsSince>& popup, const std::vector<RuleHitsSince>& process) override;
  StatementFault LastFault() const override;

 private:
  RuleHitStore& m_own;
  SubscriptionStore& m_lists;
  RuleDatabase& m_db;
  bool m_listsFailed = false;
};

}  // namespace vantrel
