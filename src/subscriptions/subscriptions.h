#pragma once
// The subscribed lists: adding and removing them, fetching each when it is due, taking a
// fetched copy only when every check passes, and the log lines that say what happened.
// Windowless: the fetcher answers later through OnFetched, the clock is passed in.
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "common/logic_ports.h"
#include "platform/clock.h"
#include "subscriptions/subscription.h"
#include "platform/list_fetcher.h"
#include "subscriptions/subscription_store.h"

namespace vantrel {

// Told when the rules that act have changed (a list updated, removed, switched).
class SubscribedRulesListener {
 public:
  virtual ~SubscribedRulesListener() = default;
  virtual void SubscribedRulesChanged() = 0;
};

class Subscriptions final : public FetchReceiver {
 public:
  Subscriptions(SubscriptionStore& store, ListFetcher& fetcher, ActivityLog& log, const Clock& clock,
                SubscribedRulesListener& listener);

  // Reads the stored subscriptions (the tables made when missing); false when the database
  // cannot be read. `copyFolder`: where each list's last good copy is kept ("" keeps none).
  bool Load(const std::string& copyFolder);
  // The administrator's addresses: each one subscribed and marked, those no longer set
  // removed. Addresses the address rule refuses are passed over.
  void ApplyPolicy(const std::vector<std::string>& addresses);

  // Starts a fetch of every list that is due and not being fetched.
  void Tick();
  // "立即更新": fetches the list now, whatever its schedule (not a second time at once).
  void UpdateNow(RecordId id);
  void OnFetched(RecordId id, const FetchAnswer& answer) override;

  // The new subscription's id, or why the address is refused. It is fetched at the next Tick.
  std::variant<RecordId, std::string> Add(const std::string& address);
  // nullopt when done; else why not.
  std::optional<std::string> Remove(RecordId id);
  std::optional<std::string> SetEnabled(RecordId id, bool enabled);
  std::optional<std::string> SetRuleEnabled(RecordId record, bool enabled);

  const std::vector<Subscription>& List() const { return m_list; }
  const Subscription* Find(RecordId id) const;
  bool IsFetching(RecordId id) const { return m_inFlight.count(id) != 0; }
  // Every rule of the lists, in list order, each with its switch and its list's.
  std::vector<SubscribedRule> AllRules();
  // The rules that act: of switched-on lists, themselves switched on.
  std::vector<PopupRule> ActingRules();
  // Where a list's last good copy is kept.
  std::string CopyPathOf(RecordId id) const;

 private:
  Subscription* FindMutable(RecordId id);
  void StartFetch(Subscription& subscription);
  void TakeCopy(Subscription& subscription, const FetchAnswer& answer);
  void Fail(Subscription& subscription, FetchFailure failure, const std::string& reason);
  std::string Now() const;

  SubscriptionStore& m_store;
  ListFetcher& m_fetcher;
  ActivityLog& m_log;
  const Clock& m_clock;
  SubscribedRulesListener& m_listener;
  std::string m_copyFolder;
  std::vector<Subscription> m_list;
  std::set<RecordId> m_inFlight;
};

// The reason a failed fetch gives, as the window and the log say it.
std::string DescribeFetchFailure(const FetchAnswer& answer);

}  // namespace vantrel
