#pragma once
// The main window: tabs, the three rule lists, the log, the settings, the status bar and
// the timers. It turns Win32 events into App calls and App calls into control updates.
#include <windows.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/main_layout.h"
#include "platform/main_view.h"
#include "platform/main_window_events.h"
#include "platform/timers.h"
#include "platform/win32/table_view.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/window_base.h"

namespace vantrel::win32 {

class MainWindow final : public WindowBase, public MainView, public Timers {
 public:

  // The events are bound before the window exists: start-up runs inside WM_CREATE.
  void Bind(MainWindowEvents& events) { m_events = &events; }
  // Called with the window's handle as soon as it exists, before start-up runs, for the
  // parts that belong to the window (tray icon, menus, editors).
  void OnHandle(std::function<void(HWND)> handler) { m_onHandle = std::move(handler); }
  bool Create(HINSTANCE instance);

  // MainView
  void SetChecked(CheckBoxId box, bool checked) override;
  bool IsChecked(CheckBoxId box) const override;
  void SetStatusPane(int index, const std::string& text) override;
  void AppendLogText(const std::string& text) override;
  void ListChanged(ListId list) override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void ShowCentred() override;
  void ShowInFront() override;
  void ShowList(ListId list) override;

  // Timers
  void SetPeriod(TimerId timer, int milliseconds) override;
  int Period(TimerId timer) const override;

 private:
  struct Control {
    HWND hwnd;
    const ControlPlace* place;
  };

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnBound() override;
  void ApplyLayout() override;
  void OnCreate();
  void CreateControls();
  void ShowTab(int tab);
  LRESULT OnNotify(NMHDR* header);
  void OnCommand(int id, int code);
  void OnTrayCallback(UINT mouseMessage);
  LRESULT OnControlColor(HDC dc, HWND control);
  void UpdatePageBrush();
  HWND ControlById(int id) const;
  TableView& ViewOf(ListId list);
  void KeepInFrontAWhile();
  void OnFrontTick();

  MainWindowEvents* m_events = nullptr;
  std::function<void(HWND)> m_onHandle;
  HWND m_tab = nullptr;
  HWND m_statusBar = nullptr;
  UINT m_taskbarCreated = 0;
  UINT m_showRequest = 0;
  bool m_bound = false;
  UniqueBrush m_editBackground;
  UniqueBrush m_pageBackground;  // what the tab control paints its page with
  std::vector<Control> m_controls;
  std::array<TableView, 3> m_tables;
  std::array<int, kTimerCount> m_periods{};
  int m_frontTicksLeft = 0;
};

}  // namespace vantrel::win32
