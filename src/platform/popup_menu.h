#pragma once
// Right-click menus at the mouse position, owned by the main window.
#include <string>
#include <vector>

namespace vantrel {

struct MenuItem {
  std::string text;  // "" draws a separator
  bool enabled = true;
};

class PopupMenus {
 public:
  virtual ~PopupMenus() = default;
  // The index of the chosen item, or -1 when the menu was dismissed.
  virtual int ShowMenu(const std::vector<MenuItem>& items) = 0;
};

}  // namespace vantrel
