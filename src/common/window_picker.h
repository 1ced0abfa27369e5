#pragma once
// Which window a drag of the capture icon points at.
#include "platform/pointer_windows.h"

namespace vantrel {

// The window under the cursor; among overlapping visible siblings, the smallest that
// contains the point (a control hidden under a group box is still found).
WindowHandle WindowUnderCursor(const PointerWindows& pointer, const WindowLookup& lookup);

// Up the parent (or owner) chain, at most `maxSteps` steps; the window itself when it has
// none.
WindowHandle TopAncestor(const PointerWindows& pointer, WindowHandle window, int maxSteps = 10);

}  // namespace vantrel
