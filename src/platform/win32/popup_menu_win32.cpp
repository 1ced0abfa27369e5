#include <windows.h>

#include "platform/win32/popup_menu_win32.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

int Win32PopupMenus::ShowMenu(const std::vector<MenuItem>& items, MenuPlacement placement) {
  const UniqueMenu menu(CreatePopupMenu());
  if (!menu) return kMenuDismissed;
  for (const MenuItem& item : items) {
    if (item.text.empty()) {
      AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu.Get(), MF_STRING | (item.enabled ? 0 : MF_GRAYED), static_cast<UINT_PTR>(item.command),
                  Widen(item.text).c_str());
    }
  }
  POINT at;
  GetCursorPos(&at);
  // Our window must be the foreground window before TrackPopupMenu, or the menu does not
  // disappear when the user clicks elsewhere; WM_NULL afterwards lets it close properly.
  SetForegroundWindow(m_owner);
  UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY;
  if (placement == MenuPlacement::TrayStyle) {
    flags |= TPM_RIGHTALIGN;
    at.x -= 5;
    at.y -= 5;
  }
  // The item's command, 0 when the menu was dismissed.
  const int chosen = static_cast<int>(TrackPopupMenu(menu.Get(), flags, at.x, at.y, 0, m_owner, nullptr));
  PostMessageW(m_owner, WM_NULL, 0, 0);
  return chosen;
}

}  // namespace vantrel::win32
