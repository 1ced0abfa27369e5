#pragma once
#include <array>
#include <string>

#include "app/main_model.h"
#include "platform/main_view.h"

namespace vantrel {

// The seven panes' texts from the current state.
std::array<std::string, kStatusPaneCount> StatusPaneTexts(const MainModel& model);

// A counter's text plus one; an empty or unreadable text counts as 0.
std::string IncrementCounter(const std::string& counter);

}  // namespace vantrel
