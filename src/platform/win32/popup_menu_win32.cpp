#include <windows.h>

#include "platform/win32/popup_menu_win32.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

namespace {

// Texts such as window titles are shown as they are: a single "&" would underline the
// next character and vanish.
std::wstring MenuText(const std::string& text) {
  std::wstring shown;
  for (const wchar_t c : Widen(text)) {
    shown += c;
    if (c == L'&') shown += L'&';
  }
  return shown;
}

// The items into `menu`; a submenu is made and handed over to its parent, which destroys
// it with itself.
void AppendItems(HMENU menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    const UINT greyed = item.enabled ? 0 : MF_GRAYED;
    if (item.text.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.children.empty()) {
      UniqueMenu submenu(CreatePopupMenu());
      if (!submenu) continue;
      AppendItems(submenu.Get(), item.children);
      if (AppendMenuW(menu, MF_POPUP | MF_STRING | greyed, reinterpret_cast<UINT_PTR>(submenu.Get()),
                      MenuText(item.text).c_str()))
        submenu.Release();
    } else {
      AppendMenuW(menu, MF_STRING | greyed, static_cast<UINT_PTR>(item.command), MenuText(item.text).c_str());
    }
  }
}

}  // namespace

int Win32PopupMenus::ShowMenu(const std::vector<MenuItem>& items, MenuPlacement placement) {
  const UniqueMenu menu(CreatePopupMenu());
  if (!menu) return kMenuDismissed;
  AppendItems(menu.Get(), items);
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
