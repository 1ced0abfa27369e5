#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/main_model.h"
#include "platform/main_view.h"

namespace vantrel {

// The seven panes' texts from the current state.
std::array<std::string, kStatusPaneCount> StatusPaneTexts(const MainModel& model);

// A counter as its pane shows it: decimal, empty until start-up has set it.
std::string CounterText(const std::optional<std::uint64_t>& counter);

}  // namespace vantrel
