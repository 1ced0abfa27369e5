#pragma once
// What every window of ours shares: its class registered once, the object bound to the
// window at WM_NCCREATE, a window procedure that lets no exception through, the interface
// font and its swap when the window moves to a monitor of another DPI, and one way of
// handling a message whichever loop takes it.
#include <windows.h>

#include <string>

#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

class WindowBase {
 public:
  WindowBase() = default;
  // A window still alive is detached first: it calls nothing back while it goes.
  virtual ~WindowBase();
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  HWND Handle() const { return m_hwnd; }
  // True for a window whose procedure is ours (a WindowBase).
  static bool IsOurs(HWND hwnd);

 protected:
  struct WindowClass {
    const wchar_t* name;
    UINT style = 0;
    HICON icon = nullptr;
    HBRUSH background = nullptr;
  };

  // Registers the class on first use; true when it is registered (now or before).
  static bool Register(const WindowClass& windowClass);
  // CreateWindowExW with this object bound to the window before its first message is
  // handled; m_hwnd is set from then on. Returns the handle, nullptr on failure.
  HWND CreateBound(DWORD exStyle, const wchar_t* className, const std::string& title, DWORD style, int x, int y,
                   int width, int height, HWND parent, int childId = 0);

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Right after binding, before WM_NCCREATE is handled.
  virtual void OnBound() {}
  // Places the controls at m_dpi; called on a DPI change after the new font is in place.
  virtual void ApplyLayout() {}

  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(m_hwnd, message, wParam, lParam); }
  // Reads the window's DPI and makes the font for it (on WM_CREATE).
  void AdoptDpi();
  // Sets the window's font on a child it creates.
  void SetFontOf(HWND child) const;

  HWND m_hwnd = nullptr;
  int m_dpi = 96;
  UniqueFont m_font;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  // WM_DPICHANGED: the new font goes to every child before the old one is freed, then the
  // layout follows and the window takes the place Windows suggests.
  void ChangeDpi(int dpi, const RECT& suggested);
};

// The one policy for a message taken from the queue, in the main loop, the editors' modal
// loops and the waits that dispatch: Tab, Enter and Escape go to keyboard navigation in
// the window of ours that has the focus; everything else is translated and dispatched.
void DispatchQueued(MSG& message);

}  // namespace vantrel::win32
