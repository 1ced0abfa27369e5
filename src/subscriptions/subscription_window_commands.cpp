/*
 * Turns the Subscriptions model into the window's rows and carries out the window's buttons and
 * switches on it. The view pointer is set by OnCreated and cleared by OnClosing, and each handler
 * checks it before touching the window. After every command the rows are rebuilt and shown; OnTick
 * rebuilds them too but shows them only when they differ from m_shown.
 */
#include "subscriptions/subscription_window_commands.h"

#include <cstdio>
#include <string>
#include <variant>

#include "subscriptions/subscription_texts.h"
#include "subscriptions/subscription_time.h"

namespace vantrel {

namespace {

// Minutes only, as "YYYY-MM-DD HH:MM"; the 32-byte buffer holds that for any int fields, and
// snprintf truncates rather than overruns.
std::string FormatTime(ClockSeconds seconds) {
  const LocalTime t = LocalTimeOf(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

}  // namespace

SubscriptionRow RowOf(const Subscription& subscription, bool fetching) {
  SubscriptionRow row;
  row.name = ShownSubscriptionName(subscription);
  if (subscription.setByAdministrator) row.name += text::kSetByAdministratorMark;
  row.address = subscription.address;
  row.ruleCount = std::to_string(subscription.ruleCount);
  // A list with no good copy shows "从未" even when lastSuccess holds a value.
  row.lastUpdate = subscription.HasGoodCopy() ? FormatTime(subscription.lastSuccess) : text::kNeverUpdated;
  // While a fetch is out the status replaces the last error, so an old error is hidden until the
  // answer arrives.
  row.lastError = fetching ? std::string(text::kUpdating) : subscription.lastError;
  row.enabled = subscription.enabled;
  row.setByAdministrator = subscription.setByAdministrator;
  return row;
}

void SubscriptionWindowCommands::OnCreated(SubscriptionWindowView& view) {
  m_view = &view;
  // Forced, since m_shown may still hold rows from an earlier window and a plain Refresh would
  // then show nothing.
  Refresh(true);
}

void SubscriptionWindowCommands::OnAdd() {
  if (m_view == nullptr) return;
  const auto added = m_subscriptions.Add(m_view->TypedAddress());
  // Add returns either the new id or the refusal text; the typed address stays in the box on
  // refusal so it can be corrected.
  if (const std::string* refusal = std::get_if<std::string>(&added)) {
    m_view->ShowWarning(*refusal);
    return;
  }
  m_view->ClearTypedAddress();
  // UpdateNow starts a fetch only for an enabled list that is not already being fetched.
  m_subscriptions.UpdateNow(std::get<RecordId>(added));
  Refresh(true);
}

void SubscriptionWindowCommands::OnRemove() {
  const Subscription* selected = Selected();
  if (selected == nullptr) return;
  // m_view needs no check here: Selected returns a list only while the view is set. A missing id
  // gives no refusal.
  if (const auto refusal = m_subscriptions.Remove(selected->id)) m_view->ShowWarning(*refusal);
  Refresh(true);
}

void SubscriptionWindowCommands::OnUpdateNow() {
  const Subscription* selected = Selected();
  if (selected == nullptr) return;
  m_subscriptions.UpdateNow(selected->id);
  Refresh(true);
}

void SubscriptionWindowCommands::OnSwitched(std::size_t row, bool enabled) {
  // The row index is the position in List(), the same order Refresh used to build the rows.
  if (m_view == nullptr || row >= m_subscriptions.List().size()) return;
  const RecordId id = m_subscriptions.List()[row].id;
  if (const auto refusal = m_subscriptions.SetEnabled(id, enabled)) m_view->ShowWarning(*refusal);
  Refresh(true);  // a refused switch goes back to what the list is
}

const Subscription* SubscriptionWindowCommands::Selected() {
  if (m_view == nullptr) return nullptr;
  const int row = m_view->Selection();
  const auto& list = m_subscriptions.List();
  // A negative row means nothing is selected; an index past the end can come from rows shown
  // before the list shrank.
  if (row < 0 || static_cast<std::size_t>(row) >= list.size()) {
    m_view->ShowWarning(text::kChooseSubscription);
    return nullptr;
  }
  return &list[static_cast<std::size_t>(row)];
}

void SubscriptionWindowCommands::Refresh(bool force) {
  if (m_view == nullptr) return;
  std::vector<SubscriptionRow> rows;
  for (const Subscription& s : m_subscriptions.List()) rows.push_back(RowOf(s, m_subscriptions.IsFetching(s.id)));
  // Without force, an unchanged table is not redrawn on every tick, which would otherwise reset
  // the window's rows each time.
  if (!force && rows == m_shown) return;
  m_shown = rows;
  m_view->ShowRows(m_shown);
}

}  // namespace vantrel
