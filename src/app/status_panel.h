#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/main_view.h"
#include "popup/popup_monitor.h"
#include "process/process_monitor.h"

namespace vantrel {

// What the seven panes show, as read from the two monitors and the three lists.
struct StatusValues {
  InterceptionState interception = InterceptionState::kUnset;
  std::size_t popupRules = 0;
  std::optional<std::uint64_t> interceptionCount;
  MonitoringState monitoring = MonitoringState::kUnset;
  std::size_t processRules = 0;
  std::size_t residualRows = 0;
  std::optional<std::uint64_t> closeCount;
};

// The seven panes' texts for those values.
std::array<std::string, kStatusPaneCount> StatusPaneTexts(const StatusValues& values);

// A counter as its pane shows it: decimal, empty until start-up has set it.
std::string CounterText(const std::optional<std::uint64_t>& counter);

}  // namespace vantrel
