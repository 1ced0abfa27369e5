#pragma once
// Right-click menus at the mouse position, owned by the main window.
#include <string>
#include <vector>

namespace vantrel {

// What a chosen item asks for; each menu numbers its own commands from 1.
inline constexpr int kMenuDismissed = 0;

struct MenuItem {
  std::string text;  // "" draws a separator; shown as it is (an "&" is no shortcut mark)
  int command = kMenuDismissed;
  bool enabled = true;
  // A submenu opens from an item that has children; its own command is never returned.
  // Commands are unique across the menu and all its submenus.
  std::vector<MenuItem> children;
};

inline MenuItem MenuSeparator() { return {}; }

// At the cursor, or the tray's way: right edge 5 pixels left of it, top 5 pixels above.
enum class MenuPlacement { AtCursor, TrayStyle };

class PopupMenus {
 public:
  virtual ~PopupMenus() = default;
  // The command of the chosen item, or kMenuDismissed when the menu was dismissed.
  virtual int ShowMenu(const std::vector<MenuItem>& items, MenuPlacement placement = MenuPlacement::AtCursor) = 0;
};

}  // namespace vantrel
