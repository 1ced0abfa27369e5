/*
 * Splits a batch of rule hits between the user's hit store and the subscription store by the sign
 * of each pop-up record. A subscribed hit gets its record turned back into the stored number
 * before it is written. Process hits all go to the user's store.
 */
#include "subscriptions/list_hit_store.h"

#include "storage/subscribed_record.h"

namespace vantrel {

bool SplitRuleHitStore::RecordHits(const std::vector<RuleHitsSince>& popup,
                                   const std::vector<RuleHitsSince>& process) {
  std::vector<RuleHitsSince> own, listed;
  for (const RuleHitsSince& hits : popup) {
    if (!IsSubscribedRecord(hits.record)) {
      own.push_back(hits);
      continue;
    }
    RuleHitsSince stored = hits;
    stored.record = StoredRecordOfSubscribed(hits.record);
    listed.push_back(stored);
  }
  // Reset on each call, so LastFault reports the store that failed this time. When the user's
  // store fails, the subscribed hits are not written at all.
  m_listsFailed = false;
  if (!m_own.RecordHits(own, process)) return false;
  if (listed.empty()) return true;
  m_listsFailed = !m_lists.RecordHits(listed);
  return !m_listsFailed;
}

StatementFault SplitRuleHitStore::LastFault() const {
  // A failure in the lists' writes is read from the shared database.
  if (m_listsFailed) return m_db.LastFault();
  return m_own.LastFault();
}

}  // namespace vantrel
