/*
 * The tray adapters. The icon keeps its tip and paused state even while not added, so the next Add
 * shows the latest values. The notification area adapter finds the tray toolbar and sends mouse
 * moves to it.
 */
#pragma once
#include <windows.h>

#include <string>

#include "platform/tray_ports.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/window_texts.h"

namespace vantrel::win32 {

inline constexpr UINT kTrayCallbackMessage = WM_APP + 100;
// The shell identifies the icon by this id together with the owner window, so every add, modify
// and delete uses both.
inline constexpr UINT kTrayIconId = 100;

class Win32TrayIcon final : public TrayIcon {
 public:
  // Destroying the object takes the icon out of the tray.
  ~Win32TrayIcon() override { Remove(); }
  // The icon belongs to the main window, which exists only from its creation on.
  void SetOwner(HWND owner) { m_owner = owner; }
  bool Add() override;
  void Remove() override;
  void SetTip(const std::string& tip) override;
  void SetPaused(bool paused) override;

 private:
  HWND m_owner = nullptr;
  std::wstring m_tip = Widen(text::kInitialTrayTip);
  UniqueIcon m_icon;
  bool m_added = false;
  bool m_paused = false;
};

class Win32NotificationArea final : public NotificationArea {
 public:
  std::optional<ClientSize> ToolbarSize() const override;
  bool SendMouseMove(int x, int y) override;
  std::uint32_t ShellProcessId() const override;

 private:
  // mutable so that the const ToolbarSize can record the toolbar that SendMouseMove targets.
  mutable HWND m_toolbar = nullptr;  // found by the last ToolbarSize
};

}  // namespace vantrel::win32
