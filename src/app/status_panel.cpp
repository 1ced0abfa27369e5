/*
 * Turns the monitors' and lists' values into the seven status bar panes, each a label from
 * kPaneLabels followed by its value.
 */
#include "app/status_panel.h"

#include "app/texts.h"

namespace vantrel {

std::array<std::string, kStatusPaneCount> StatusPaneTexts(const StatusValues& status) {
  // The values must stay in kPaneLabels' order, since the loop pairs them by index: values[2]
  // follows "拦截数量：".
  const std::string values[kStatusPaneCount] = {
      StateText(status.interception),
      std::to_string(status.popupRules),
      CounterText(status.interceptionCount),
      StateText(status.monitoring),
      std::to_string(status.processRules),
      std::to_string(status.residualRows),
      CounterText(status.closeCount),
  };
  std::array<std::string, kStatusPaneCount> panes;
  for (int i = 0; i < kStatusPaneCount; ++i) panes[i] = std::string(text::kPaneLabels[i]) + values[i];
  return panes;
}

std::string CounterText(const std::optional<std::uint64_t>& counter) {
  return counter ? std::to_string(*counter) : std::string();
}

}  // namespace vantrel
