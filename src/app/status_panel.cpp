#include "app/status_panel.h"

#include "app/texts.h"

namespace vantrel {

std::array<std::string, kStatusPaneCount> StatusPaneTexts(const MainModel& model) {
  const std::string values[kStatusPaneCount] = {
      StateText(model.popupMonitorState),
      std::to_string(model.弹窗拦截列表.RowCount()),
      CounterText(model.interceptionCount),
      StateText(model.processMonitorState),
      std::to_string(model.进程列表.RowCount()),
      std::to_string(model.程序终结列表.RowCount()),
      CounterText(model.closeCount),
  };
  std::array<std::string, kStatusPaneCount> panes;
  for (int i = 0; i < kStatusPaneCount; ++i) panes[i] = std::string(text::kPaneLabels[i]) + values[i];
  return panes;
}

std::string CounterText(const std::optional<std::uint64_t>& counter) {
  return counter ? std::to_string(*counter) : std::string();
}

}  // namespace vantrel
