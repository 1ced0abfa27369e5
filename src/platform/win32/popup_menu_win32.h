#pragma once
#include <windows.h>

#include "platform/popup_menu.h"

namespace vantrel::win32 {

class Win32PopupMenus final : public PopupMenus {
 public:
  // The owner exists only after the main window was created.
  void SetOwner(HWND owner) { m_owner = owner; }
  int ShowMenu(const std::vector<MenuItem>& items, MenuPlacement placement) override;

 private:
  HWND m_owner = nullptr;
};

}  // namespace vantrel::win32
