#pragma once
// What the two rule editors share as windows: the modal loop that keeps the main window
// from taking input, and closing with the window already off the screen.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/win32/window_base.h"

namespace vantrel::win32 {

class ModalWindow : public WindowBase {
 public:
  explicit ModalWindow(HWND owner) : m_owner(owner) {}

 protected:
  // Creates the window of that class and caption, shows it and runs its messages until it
  // has been destroyed; the owner takes no input meanwhile.
  void RunModal(const wchar_t* className, const std::string& caption);
  // For WM_CLOSE: the window leaves the screen and the owner takes input again, then
  // `closing` runs (its questions come with the window already gone), then the window is
  // destroyed.
  void CloseAfter(const std::function<void()>& closing);
  // For WM_DESTROY: the loop ends.
  void MarkDestroyed() { m_destroyed = true; }

  HWND m_owner;

 private:
  bool m_destroyed = false;
};

}  // namespace vantrel::win32
