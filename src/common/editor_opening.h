#pragma once
// How a rule editor was opened; shared by the pop-up and the process rule editor.

namespace vantrel {

enum class EditorMode { kAdd, kModify };

// What an editor does is fixed when it opens: add or change, which record it changes, and
// whether the main window stays hidden afterwards. The tray's add items work while an
// editor is open, and the list may be reloaded meanwhile; neither may redirect its save.
struct EditorOpening {
  EditorMode mode = EditorMode::kAdd;
  bool keepMainHidden = false;  // opened from the tray while the main window was hidden
};

}  // namespace vantrel
