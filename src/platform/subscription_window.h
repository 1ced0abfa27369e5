#pragma once
// The window of the subscribed lists as the logic sees it: a row per list, an address box
// with "添加", and "删除", "立即更新" acting on the selected row.
#include <string>
#include <vector>

namespace vantrel {

// One list as its row shows it; every cell is text the window shows as it stands.
struct SubscriptionRow {
  std::string name;
  std::string address;
  std::string ruleCount;
  std::string lastUpdate;
  std::string lastError;
  bool enabled = true;
  bool setByAdministrator = false;
  bool operator==(const SubscriptionRow&) const = default;
};

class SubscriptionWindowView {
 public:
  virtual ~SubscriptionWindowView() = default;
  // Replaces the rows; the selected row stays selected where it still exists.
  virtual void ShowRows(const std::vector<SubscriptionRow>& rows) = 0;
  // The selected row, -1 without one.
  virtual int Selection() const = 0;
  virtual std::string TypedAddress() const = 0;
  virtual void ClearTypedAddress() = 0;
  // A refusal, owned by the window so it comes in front of it.
  virtual void ShowWarning(const std::string& text) = 0;
};

// Events of the window: Created, then presses, switches and ticks, then Closing once.
class SubscriptionWindowEvents {
 public:
  virtual ~SubscriptionWindowEvents() = default;
  virtual void OnCreated(SubscriptionWindowView& view) = 0;
  virtual void OnAdd() = 0;
  virtual void OnRemove() = 0;
  virtual void OnUpdateNow() = 0;
  // The user ticked or cleared a row's box (never a ShowRows).
  virtual void OnSwitched(std::size_t row, bool enabled) = 0;
  // Twice a second while the window is open: answers that arrived show.
  virtual void OnTick() = 0;
  virtual void OnClosing() = 0;
};

class SubscriptionWindows {
 public:
  virtual ~SubscriptionWindows() = default;
  // Shows the window modally and returns once it has been closed and destroyed.
  virtual void RunSubscriptionWindow(SubscriptionWindowEvents& events) = 0;
};

}  // namespace vantrel
