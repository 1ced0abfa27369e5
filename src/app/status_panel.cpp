#include "app/status_panel.h"

#include <charconv>

#include "app/texts.h"

namespace vantrel {

std::array<std::string, kStatusPaneCount> StatusPaneTexts(const MainModel& model) {
  const std::string values[kStatusPaneCount] = {
      model.popupMonitorState,
      std::to_string(model.弹窗拦截列表.RowCount()),
      model.interceptionCount,
      model.processMonitorState,
      std::to_string(model.进程列表.RowCount()),
      std::to_string(model.程序终结列表.RowCount()),
      model.closeCount,
  };
  std::array<std::string, kStatusPaneCount> panes;
  for (int i = 0; i < kStatusPaneCount; ++i) panes[i] = std::string(text::kPaneLabels[i]) + values[i];
  return panes;
}

std::string IncrementCounter(const std::string& counter) {
  unsigned long long value = 0;
  std::from_chars(counter.data(), counter.data() + counter.size(), value);
  return std::to_string(value + 1);
}

}  // namespace vantrel
