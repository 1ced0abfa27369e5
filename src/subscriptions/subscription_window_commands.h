#pragma once
// What the window of the subscribed lists does: its rows from the lists as they stand, and
// "添加", "删除", "立即更新" and the switch carried out on them, refusals shown in the window.
#include <vector>

#include "platform/subscription_window.h"
#include "subscriptions/subscriptions.h"

namespace vantrel {

// A list's row: its shown name (marked when the administrator set it), address, rule
// count, last good update ("从未" before one; "正在更新…" while a fetch is out) and last error.
SubscriptionRow RowOf(const Subscription& subscription, bool fetching);

class SubscriptionWindowCommands final : public SubscriptionWindowEvents {
 public:
  explicit SubscriptionWindowCommands(Subscriptions& subscriptions) : m_subscriptions(subscriptions) {}

  void OnCreated(SubscriptionWindowView& view) override;
  // Subscribes the typed address and fetches it at once; a refused address says why.
  void OnAdd() override;
  void OnRemove() override;
  void OnUpdateNow() override;
  void OnSwitched(std::size_t row, bool enabled) override;
  void OnTick() override { Refresh(false); }
  void OnClosing() override { m_view = nullptr; }

 private:
  // Shows the rows when they differ from those shown, or always when `force`.
  void Refresh(bool force);
  // The selected row's list; none (and a warning) without a selection.
  const Subscription* Selected();

  Subscriptions& m_subscriptions;
  SubscriptionWindowView* m_view = nullptr;
  std::vector<SubscriptionRow> m_shown;
};

}  // namespace vantrel
