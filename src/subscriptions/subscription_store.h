#pragma once
// Subscriptions and their rules in the rules database, in tables of their own: a list's
// rules are never merged into the user's, and updating one never changes the user's.
#include <optional>
#include <vector>

#include "storage/rule_database.h"
#include "storage/rule_hits.h"
#include "storage/rules.h"
#include "subscriptions/subscription.h"

namespace vantrel {

inline constexpr const char* kSubscriptionTable = "规则订阅";
inline constexpr const char* kSubscribedRuleTable = "订阅规则";

// A rule of a list, with the user's switch for it.
struct SubscribedRule {
  PopupRule rule;
  RecordId subscription = 0;
  bool enabled = true;
};

class SubscriptionStore {
 public:
  explicit SubscriptionStore(RuleDatabase& db) : m_db(db) {}

  // Adds both tables to a file that lacks them; false when they cannot be made.
  bool EnsureTables();

  std::optional<std::vector<Subscription>> LoadSubscriptions();
  // Stores a new subscription and sets its id; false when the address is taken already.
  bool AddSubscription(Subscription& subscription);
  // The subscription and every rule of it, in one transaction.
  bool RemoveSubscription(RecordId id);
  // Everything but the address and the id.
  bool SaveState(const Subscription& subscription);

  std::optional<std::vector<SubscribedRule>> LoadRules(RecordId subscription);
  std::optional<std::vector<SubscribedRule>> LoadAllRules();
  // A new copy of a list: the rules it no longer holds removed, the new ones added (on),
  // and the state saved, in one transaction. Rules it still holds keep their records,
  // switches and hits.
  bool ApplyUpdate(const Subscription& state, const std::vector<RecordId>& removed,
                   const std::vector<PopupRule>& added);
  bool SetRuleEnabled(RecordId record, bool enabled);
  // Adds each rule's hits (records as stored) in one transaction; never waits for a lock.
  bool RecordHits(const std::vector<RuleHitsSince>& hits);

 private:
  RuleDatabase& m_db;
};

}  // namespace vantrel
