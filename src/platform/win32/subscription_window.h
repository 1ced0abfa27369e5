#pragma once
// The window of the subscribed lists: a list view with a box per row to switch the list,
// the address box with "添加", and "删除", "立即更新"; its events go to the window's logic.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/subscription_window.h"
#include "platform/win32/modal_window.h"

namespace vantrel::win32 {

class SubscriptionWindow final : public ModalWindow, public SubscriptionWindowView {
 public:
  SubscriptionWindow(HWND owner, SubscriptionWindowEvents& events) : ModalWindow(owner), m_events(events) {}
  void Run();

  void ShowRows(const std::vector<SubscriptionRow>& rows) override;
  int Selection() const override;
  std::string TypedAddress() const override;
  void ClearTypedAddress() override;
  void ShowWarning(const std::string& text) override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ApplyLayout() override;
  void CreateControls();
  HWND CreateControl(const wchar_t* className, const std::string& text, DWORD style, int id);
  void OnNotify(const NMHDR* header);

  SubscriptionWindowEvents& m_events;
  HWND m_list = nullptr;
  HWND m_addressLabel = nullptr;
  HWND m_address = nullptr;
  HWND m_add = nullptr;
  HWND m_remove = nullptr;
  HWND m_update = nullptr;
  bool m_filling = false;  // the program's own changes to the boxes: no switch events
  bool m_placed = false;   // centred once; a DPI change keeps the place Windows chose
};

class Win32SubscriptionWindows final : public SubscriptionWindows {
 public:
  void SetOwner(HWND owner) { m_owner = owner; }
  void RunSubscriptionWindow(SubscriptionWindowEvents& events) override;

 private:
  HWND m_owner = nullptr;
};

}  // namespace vantrel::win32
