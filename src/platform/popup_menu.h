#pragma once
// Right-click menus at the mouse position, owned by the main window.
#include <string>
#include <vector>

namespace vantrel {

struct MenuItem {
  std::string text;  // "" draws a separator
  bool enabled = true;
};

// At the cursor, or the tray's way: right edge 5 pixels left of it, top 5 pixels above.
enum class MenuPlacement { AtCursor, TrayStyle };

class PopupMenus {
 public:
  virtual ~PopupMenus() = default;
  // The index of the chosen item, or -1 when the menu was dismissed.
  virtual int ShowMenu(const std::vector<MenuItem>& items, MenuPlacement placement = MenuPlacement::AtCursor) = 0;
};

}  // namespace vantrel
