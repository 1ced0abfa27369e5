#pragma once
// What the two rule editors share as windows: their class, the window procedure that
// binds the object, and the modal loop that keeps the main window from taking input.
#include <windows.h>

#include <functional>
#include <string>

namespace vantrel::win32 {

class ModalWindow {
 public:
  explicit ModalWindow(HWND owner) : m_owner(owner) {}
  virtual ~ModalWindow() = default;
  ModalWindow(const ModalWindow&) = delete;
  ModalWindow& operator=(const ModalWindow&) = delete;

 protected:
  // Creates the window of that class and caption, shows it and runs its messages until it
  // has been destroyed; the owner takes no input meanwhile.
  void RunModal(const wchar_t* className, const std::string& caption);
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // For WM_CLOSE: the window leaves the screen and the owner takes input again, then
  // `closing` runs (its questions come with the window already gone), then the window is
  // destroyed.
  void CloseAfter(const std::function<void()>& closing);
  // For WM_DESTROY: the loop ends.
  void MarkDestroyed() { m_destroyed = true; }

  HWND m_owner;
  HWND m_hwnd = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

  bool m_destroyed = false;
};

}  // namespace vantrel::win32
