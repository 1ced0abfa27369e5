/*
 * Keeps the subscribed lists in memory (m_list) and in the store, starts fetches when due, and
 * turns each fetch answer into stored rules or a recorded failure. A fetch is marked in m_inFlight
 * from StartFetch until OnFetched, so no list is fetched twice at once. A fetched body goes
 * through CheckFetchedList, the import planner and ListTarget, which applies the new copy as a
 * diff in one store transaction; the in-memory subscription is replaced only after that commits.
 * Changes to which rules act are reported through the listener.
 */
#include "subscriptions/subscriptions.h"

#include <algorithm>
#include <map>
#include <utility>

#include "rulepacks/rule_import.h"
#include "storage/rule_file.h"
#include "storage/rule_values.h"
#include "subscriptions/list_check.h"
#include "platform/list_address.h"
#include "subscriptions/subscription_schedule.h"
#include "subscriptions/subscription_texts.h"
#include "subscriptions/subscription_time.h"

namespace vantrel {

namespace {

// A list's rules as the import chain writes them: the new copy replaces the old, the rules
// it still holds keeping their records (and with them their switches and hits).
class ListTarget final : public RuleImportTarget<PopupRule> {
 public:
  // Present returns no rules, so the planner drops only the copy's own repeats and never compares
  // against stored rules.
  ListTarget(SubscriptionStore& store, RecordId id) : m_store(store), m_id(id) {}
  std::optional<std::vector<PopupRule>> Present() override { return std::vector<PopupRule>{}; }
  // What the copy changes: the stored rules it no longer holds, the rules new to it.
  bool Diff(const std::vector<PopupRule>& copy) {
    // A list whose stored rules cannot be read is not diffed at all, and the caller reports the
    // copy as not saved.
    const auto present = m_store.LoadRules(m_id);
    if (!present) return false;
    std::set<PopupValues> wanted;
    for (const PopupRule& rule : copy) wanted.insert(ValuesOf(rule));
    std::set<PopupValues> kept;
    for (const SubscribedRule& old : *present) {
      const PopupValues values = ValuesOf(old.rule);
      // Each distinct rule value is kept once: stored A, A, B against copy A, C keeps the first A,
      // removes the second A and B, and adds C.
      if (wanted.count(values) != 0 && kept.insert(values).second) continue;
      removed.push_back(old.rule.record);
    }
    for (const PopupRule& rule : copy)
      if (kept.count(ValuesOf(rule)) == 0) added.push_back(rule);
    return true;
  }
  bool Apply(const std::vector<PopupRule>&) override {
    // Apply fails unless TakeCopy set `state` first; the plan's rules are ignored in favour of the
    // diff Diff computed.
    return state != nullptr && m_store.ApplyUpdate(*state, removed, added);
  }

  std::vector<RecordId> removed;
  std::vector<PopupRule> added;
  const Subscription* state = nullptr;  // saved with the rules

 private:
  SubscriptionStore& m_store;
  RecordId m_id;
};

}  // namespace

Subscriptions::Subscriptions(SubscriptionStore& store, ListFetcher& fetcher, ActivityLog& log, const Clock& clock,
                             SubscribedRulesListener& listener)
    : m_store(store), m_fetcher(fetcher), m_log(log), m_clock(clock), m_listener(listener) {}

bool Subscriptions::Load(const std::string& copyFolder) {
  m_copyFolder = copyFolder;
  // Tables are made before reading, so a new database file loads as an empty list.
  if (!m_store.EnsureTables()) return false;
  auto list = m_store.LoadSubscriptions();
  if (!list) return false;
  m_list = std::move(*list);
  return true;
}

void Subscriptions::ApplyPolicy(const std::vector<std::string>& addresses) {
  std::set<std::string> set;
  for (const std::string& address : addresses) {
    // A refused address is also left out of `set`, so an administrator list whose address no
    // longer passes the check is withdrawn below.
    if (!CheckSubscriptionAddress(address).ok()) continue;
    set.insert(address);
    if (Subscription* present = [&]() -> Subscription* {
          for (Subscription& s : m_list)
            if (s.address == address) return &s;
          return nullptr;
        }()) {
      // A list the user added at the same address becomes the administrator's; the store is
      // written only when a flag actually changes.
      if (!present->setByAdministrator || !present->enabled) {
        present->setByAdministrator = true;
        present->enabled = true;
        m_store.SaveState(*present);
      }
      continue;
    }
    Subscription added;
    added.address = address;
    added.setByAdministrator = true;
    // A subscription the store refuses is left out of m_list and is tried again on the next
    // ApplyPolicy.
    if (m_store.AddSubscription(added)) m_list.push_back(std::move(added));
  }
  // A value the administrator took away takes its list with it.
  std::vector<RecordId> withdrawn;
  // Ids are collected first so m_list is not erased while being walked.
  for (const Subscription& s : m_list)
    if (s.setByAdministrator && set.count(s.address) == 0) withdrawn.push_back(s.id);
  bool removed = false;
  for (const RecordId id : withdrawn) {
    // A list the store cannot remove stays in m_list and is withdrawn again on the next call.
    if (!m_store.RemoveSubscription(id)) continue;
    m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [&](const Subscription& s) { return s.id == id; }),
                 m_list.end());
    m_inFlight.erase(id);
    removed = true;
  }
  if (removed) m_listener.SubscribedRulesChanged();
}

void Subscriptions::Tick() {
  // Every list is checked against the same moment, and one that is being fetched is skipped even
  // when due.
  const ClockSeconds now = SecondsOf(m_clock.Now());
  for (Subscription& s : m_list)
    if (!IsFetching(s.id) && IsFetchDue(s, now)) StartFetch(s);
}

void Subscriptions::UpdateNow(RecordId id) {
  Subscription* s = FindMutable(id);
  // A switched-off list is not fetched, even on request.
  if (s != nullptr && s->enabled && !IsFetching(id)) StartFetch(*s);
}

void Subscriptions::StartFetch(Subscription& subscription) {
  // Marked before the fetcher is asked, so a Tick or UpdateNow arriving before the answer does not
  // start a second fetch.
  m_inFlight.insert(subscription.id);
  // Conditional only when the stored rules are the copy those tags describe.
  const bool conditional = subscription.HasGoodCopy();
  // Without a good copy the tags are sent empty, so the server has to send the whole body.
  m_fetcher.StartFetch({subscription.id, subscription.address, conditional ? subscription.etag : std::string(),
                        conditional ? subscription.lastModified : std::string()});
}

void Subscriptions::OnFetched(RecordId id, const FetchAnswer& answer) {
  // Cleared first, so the mark is dropped even for a list removed while its fetch was out.
  m_inFlight.erase(id);
  Subscription* s = FindMutable(id);
  if (s == nullptr) return;  // removed while it was being fetched
  // Set for every kind of answer; TakeCopy copies it into lastSuccess when the copy is taken.
  s->lastAttempt = SecondsOf(m_clock.Now());
  switch (answer.kind) {
    case FetchAnswer::Kind::kFailed:
      Fail(*s, answer.failure, DescribeFetchFailure(answer));
      return;
    case FetchAnswer::Kind::kNotModified: {
      if (!s->HasGoodCopy()) {
        // Nothing to keep: the server answered a question that was not asked.
        Fail(*s, FetchFailure::kHttpStatus, text::kFailHttpStatus + std::string("304"));
        return;
      }
      // "已恢复更新" is logged only after failures; TakeCopy's own success line says nothing of
      // recovery.
      const bool recovered = s->failureCount > 0;
      s->lastSuccess = s->lastAttempt;
      s->failureCount = 0;
      s->lastFailure = FetchFailure::kNone;
      s->lastError.clear();
      m_store.SaveState(*s);
      if (recovered) m_log.AppendLogLine(text::kLogListPrefix + ShownSubscriptionName(*s) + text::kLogRecovered);
      return;
    }
    case FetchAnswer::Kind::kBody:
      TakeCopy(*s, answer);
      return;
  }
}

void Subscriptions::TakeCopy(Subscription& subscription, const FetchAnswer& answer) {
  // A failed check keeps the stored rules and tags, so the next fetch is still conditional on the
  // last good copy.
  auto checked = CheckFetchedList(answer.body);
  if (const auto* reason = std::get_if<std::string>(&checked)) {
    Fail(subscription, FetchFailure::kBadFile, *reason);
    return;
  }
  CheckedList& list = std::get<CheckedList>(checked);
  // Through the import chain: planned against nothing (a list is replaced whole, and its
  // own repeats are dropped), and no concern let through, since no one is there to ask.
  ListTarget target(m_store, subscription.id);
  const auto plan = PlanImport<PopupRule>(target, list.rules);
  if (!plan) {
    Fail(subscription, FetchFailure::kNotSaved, text::kFailNotSaved);
    return;
  }
  // Only the first concern is reported, as "第 N 条规则：" and its description; any concern refuses the
  // whole copy.
  if (!plan->concerns.empty()) {
    const RuleConcern& first = plan->concerns.front();
    Fail(subscription, FetchFailure::kBadFile, RuleAt(first.index) + text::kFailConcern + DescribeRuleConcern(first));
    return;
  }
  // The diff is taken against the plan's additions, that is the copy with its repeats dropped.
  if (!target.Diff(plan->additions)) {
    Fail(subscription, FetchFailure::kNotSaved, text::kFailNotSaved);
    return;
  }
  const std::vector<RecordId>& removed = target.removed;
  const std::vector<PopupRule>& added = target.added;

  // Built apart from `subscription`, so a failed transaction leaves the list in memory as it was
  // and Fail records against the old state.
  Subscription next = subscription;
  next.name = list.name;
  next.etag = answer.etag;
  next.lastModified = answer.lastModified;
  next.lastSuccess = subscription.lastAttempt;
  next.lastError.clear();
  next.failureCount = 0;
  next.lastFailure = FetchFailure::kNone;
  // Counts the deduplicated rules, not the lines of the fetched file.
  next.ruleCount = plan->additions.size();
  target.state = &next;
  if (!ApplyImport(target, *plan)) {
    Fail(subscription, FetchFailure::kNotSaved, text::kFailNotSaved);
    return;
  }
  subscription = std::move(next);
  // The file is written only after the store commits, so it matches the stored rules; with no
  // folder set, nothing is written.
  if (!m_copyFolder.empty()) WriteRuleFile(CopyPathOf(subscription.id), answer.body);
  m_log.AppendLogLine(text::kLogListPrefix + ShownSubscriptionName(subscription) + text::kLogUpdated +
                      std::to_string(added.size()) + text::kLogUpdatedMiddle + std::to_string(removed.size()) +
                      text::kLogUpdatedEnd);
  // An update that changes no rules still logs "新增 0 条，删除 0 条" but does not tell the listener.
  if (!added.empty() || !removed.empty()) m_listener.SubscribedRulesChanged();
}

void Subscriptions::Fail(Subscription& subscription, FetchFailure failure, const std::string& reason) {
  // Each failure counts, but only a change of failure kind is logged, so a server down for days
  // gives one log line, not one per fetch.
  const bool newKind = failure != subscription.lastFailure;
  ++subscription.failureCount;
  subscription.lastFailure = failure;
  subscription.lastError = reason;
  m_store.SaveState(subscription);
  if (newKind)
    m_log.AppendLogLine(text::kLogListPrefix + ShownSubscriptionName(subscription) + text::kLogFailed + reason);
}

std::variant<RecordId, std::string> Subscriptions::Add(const std::string& address) {
  const AddressCheck check = CheckSubscriptionAddress(address);
  // Only an address that passes the check is compared; the taken test is an exact string match.
  if (!check.ok()) return std::string(DescribeAddressFault(check.fault));
  for (const Subscription& s : m_list)
    if (s.address == address) return std::string(text::kAddressTaken);
  Subscription added;
  added.address = address;
  if (!m_store.AddSubscription(added)) return std::string(text::kFailNotSaved);
  m_list.push_back(added);
  return added.id;
}

std::optional<std::string> Subscriptions::Remove(RecordId id) {
  const Subscription* s = Find(id);
  if (s == nullptr) return std::nullopt;
  // Administrator lists can only leave through ApplyPolicy.
  if (s->setByAdministrator) return std::string(text::kSetByAdministrator);
  if (!m_store.RemoveSubscription(id)) return std::string(text::kFailNotSaved);
  m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [&](const Subscription& e) { return e.id == id; }),
               m_list.end());
  m_inFlight.erase(id);
  m_listener.SubscribedRulesChanged();
  return std::nullopt;
}

std::optional<std::string> Subscriptions::SetEnabled(RecordId id, bool enabled) {
  Subscription* s = FindMutable(id);
  // Setting the switch it already has is a no-op and tells no one.
  if (s == nullptr || s->enabled == enabled) return std::nullopt;
  if (s->setByAdministrator && !enabled) return std::string(text::kSetByAdministrator);
  // Saved from a copy, so a failed write leaves the list in memory matching the store.
  Subscription next = *s;
  next.enabled = enabled;
  if (!m_store.SaveState(next)) return std::string(text::kFailNotSaved);
  *s = std::move(next);
  m_listener.SubscribedRulesChanged();
  return std::nullopt;
}

std::optional<std::string> Subscriptions::SetRuleEnabled(RecordId record, bool enabled) {
  // The record is not checked against any list here; the store decides whether it exists.
  if (!m_store.SetRuleEnabled(record, enabled)) return std::string(text::kFailNotSaved);
  m_listener.SubscribedRulesChanged();
  return std::nullopt;
}

const Subscription* Subscriptions::Find(RecordId id) const {
  for (const Subscription& s : m_list)
    if (s.id == id) return &s;
  return nullptr;
}

// The const_cast holds only because a non-const member calls it, so the list it points into is not
// const.
Subscription* Subscriptions::FindMutable(RecordId id) { return const_cast<Subscription*>(Find(id)); }

std::vector<SubscribedRule> Subscriptions::AllRules() {
  auto rules = m_store.LoadAllRules();
  // A read failure gives no rules, which the caller cannot tell from an empty list.
  if (!rules) return {};
  // Only rules of lists still subscribed, in the lists' order.
  std::vector<SubscribedRule> ordered;
  // Lists outer, rules inner: rules come out grouped in m_list order, keeping the store's order
  // within a list, and rules of lists no longer in m_list are dropped.
  for (const Subscription& s : m_list)
    for (const SubscribedRule& rule : *rules)
      if (rule.subscription == s.id) ordered.push_back(rule);
  return ordered;
}

std::vector<PopupRule> Subscriptions::ActingRules() {
  std::vector<PopupRule> acting;
  for (const SubscribedRule& rule : AllRules()) {
    const Subscription* s = Find(rule.subscription);
    // A rule acts only when both its own switch and its list's are on.
    if (s != nullptr && s->enabled && rule.enabled) acting.push_back(rule.rule);
  }
  return acting;
}

std::string Subscriptions::CopyPathOf(RecordId id) const {
  // Folder "C:\lists" and id 7 give "C:\lists\list-7.json"; with an empty folder the path starts
  // at a bare backslash.
  return m_copyFolder + "\\list-" + std::to_string(id) + ".json";
}

std::string DescribeFetchFailure(const FetchAnswer& answer) {
  switch (answer.failure) {
    // kNone shares the network text, and kBadFile shares the not-saved text; TakeCopy passes its
    // own reason for a refused file instead of calling this.
    case FetchFailure::kNone:
    case FetchFailure::kNetwork: return text::kFailNetwork;
    case FetchFailure::kTimeout: return text::kFailTimeout;
    case FetchFailure::kHttpStatus: return text::kFailHttpStatus + std::to_string(answer.httpStatus);
    case FetchFailure::kTooLarge: return text::kFailTooLarge;
    case FetchFailure::kBadRedirect: return text::kFailBadRedirect;
    case FetchFailure::kBadFile:
    case FetchFailure::kNotSaved: return text::kFailNotSaved;
  }
  // Reached only for a value outside the listed enumerators.
  return text::kFailNetwork;
}

}  // namespace vantrel
