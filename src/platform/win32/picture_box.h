#pragma once
// A picture box for the rule editors: shows a BMP file image, one of our own icons or
// nothing, and turns presses into events. The editor holds the mouse with SetCapture on
// the box during a drag, so the left release reaches the box wherever the cursor is.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/window_base.h"

namespace vantrel::win32 {

class PictureBox final : public WindowBase {
 public:
  struct Events {
    std::function<void()> onLeftPress;
    // Once per press: at the button's release, or when the box loses the mouse capture
    // first (a window switch during a drag), so a drag always ends.
    std::function<void()> onLeftRelease;
    std::function<void()> onRightPress;
  };

  // A child window, hidden until the caller shows it and placed by the caller (SetWindowPos).
  bool Create(HWND parent, int id, Events events);
  // Between a left press and its release. A handler that dispatches messages before it
  // calls SetCapture should look again: a quick click may have ended meanwhile.
  bool IsPressed() const { return m_pressed; }

  // A 32-bit BMP file image, scaled to fit and centred; anything else shows nothing.
  void ShowBmp(const std::vector<std::uint8_t>& bmpFileBytes);
  // An icon of our resources, baseSize pixels at 96 DPI, scaled with the box's DPI to the
  // largest size drawn for it that fits, so it stays crisp.
  void ShowIcon(int resourceId, int baseSize = 16);
  void ShowNothing();
  // The pointer over the box; nullptr for the arrow.
  void SetCursor(HCURSOR cursor);

 private:
  enum class Content { Nothing, Bmp, Icon };

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc, const RECT& client);
  void PaintBmp(HDC dc, const RECT& client) const;
  void PaintIcon(HDC dc, const RECT& client);
  void EndPress();
  void Redraw();

  Events m_events;
  HCURSOR m_cursor = nullptr;
  bool m_pressed = false;
  Content m_content = Content::Nothing;
  std::vector<std::uint8_t> m_bmp;
  int m_iconId = 0;
  int m_iconBaseSize = 16;
  int m_loadedIconId = 0;
  int m_loadedIconSize = 0;
  UniqueIcon m_icon;
};

// One of our cursors from the resources, at the system's cursor size.
UniqueCursor LoadOwnCursor(int resourceId);

}  // namespace vantrel::win32
