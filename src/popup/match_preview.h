#pragma once
// What a rule being edited would act on if it were stored now: the windows on the desktop
// it takes, as a pass would find them, and the programs they belong to.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/window_ports.h"
#include "popup/window_guard.h"
#include "storage/rules.h"

namespace vantrel {

struct MatchPreview {
  std::size_t windows = 0;
  // The programs of those windows, each once (paths compared as rules compare them), in the
  // order their first window comes on the desktop. A window whose path cannot be read
  // counts but names no program.
  std::vector<std::string> programs;
};

// Only windows the rule may act on count: of its class, title, size and program, and not
// protected. A rule that names no target takes nothing.
MatchPreview PreviewMatches(const PopupRule& rule, const WindowLookup& windows, const WindowGuard& guard);

}  // namespace vantrel
