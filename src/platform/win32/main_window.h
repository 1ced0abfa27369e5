#pragma once
// The main window: tabs, the three rule lists, the log, the settings, the status bar and
// the timers. It turns Win32 events into App calls and App calls into control updates.
#include <windows.h>

#include <array>
#include <functional>
#include <vector>

#include "app/app.h"
#include "app/main_layout.h"
#include "platform/main_view.h"
#include "platform/timers.h"
#include "platform/win32/table_view.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

class MainWindow final : public MainView, public Timers {
 public:
  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The app is bound before the window exists: its start-up runs inside WM_CREATE.
  void Bind(App& app) { m_app = &app; }
  // Called with the window's handle as soon as it exists, before start-up runs, for the
  // parts that belong to the window (tray icon, menus, editors).
  void OnHandle(std::function<void(HWND)> handler) { m_onHandle = std::move(handler); }
  bool Create(HINSTANCE instance);
  HWND Handle() const { return m_hwnd; }

  // MainView
  void SetChecked(CheckBoxId box, bool checked) override;
  bool IsChecked(CheckBoxId box) const override;
  void SetStatusPane(int index, const std::string& text) override;
  void AppendLogText(const std::string& text) override;
  void ListChanged(ListId list) override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void ShowCentred() override;

  // Timers
  void SetPeriod(TimerId timer, int milliseconds) override;
  int Period(TimerId timer) const override;

 private:
  struct Control {
    HWND hwnd;
    const ControlPlace* place;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();
  void CreateControls();
  void ApplyLayout();
  void ShowTab(int tab);
  LRESULT OnNotify(NMHDR* header);
  void OnCommand(int id, int code);
  void OnTrayCallback(UINT mouseMessage);
  LRESULT OnControlColor(HDC dc, HWND control);
  void UpdatePageBrush();
  void OnDpiChanged(int dpi, const RECT& suggested);
  HWND ControlById(int id) const;
  TableView& ViewOf(ListId list);
  TableModel& ModelOf(ListId list);

  App* m_app = nullptr;
  std::function<void(HWND)> m_onHandle;
  HWND m_hwnd = nullptr;
  HWND m_tab = nullptr;
  HWND m_statusBar = nullptr;
  int m_dpi = 96;
  UINT m_taskbarCreated = 0;
  UniqueFont m_font;
  UniqueBrush m_editBackground;
  UniqueBrush m_pageBackground;  // what the tab control paints its page with
  std::vector<Control> m_controls;
  std::array<TableView, 3> m_tables;
  std::array<int, kTimerCount> m_periods{};
};

}  // namespace vantrel::win32
