#pragma once
// What the main window reports to the logic, decoded from its messages, and the three
// lists it shows from the logic's models.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/main_view.h"
#include "platform/table_model.h"
#include "platform/timers.h"
#include "platform/tray_ports.h"
#include "platform/window_ports.h"

namespace vantrel {

class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  // The window has been created; returns early when the process ends (elevated relaunch,
  // second instance).
  virtual void RunStartup() = 0;
  virtual void OnTimer(TimerId timer) = 0;
  virtual void OnCheckBoxClicked(CheckBoxId box) = 0;
  virtual void OnListRightClick(ListId list) = 0;
  virtual void OnListDoubleClick(ListId list) = 0;
  // A left click on the cell of the list's row `row` (as shown) and column `column`.
  virtual void OnListCellClick(ListId list, int row, std::size_t column) = 0;
  // A click on the header of the list's column (0 for the first).
  virtual void OnListHeaderClick(ListId list, std::size_t column) = 0;
  virtual void OnTrayEvent(TrayEvent event) = 0;
  // Another program's top-level window was created, shown or renamed (0 when the event
  // did not say which).
  virtual void OnWindowEvent(WindowHandle window) = 0;
  virtual void OnTaskbarCreated() = 0;
  // A second start without arguments asks for the main window.
  virtual void OnShowRequest() = 0;
  // 1 or 2: the tutorial page's button.
  virtual void OnTutorialButton(int button) = 0;
  // True when the window may close (and the program end).
  virtual bool OnCloseRequest() = 0;
  // The program is about to end (its message loop has ended, or the session ends and the
  // process may be ended any moment): what is kept in memory for a later write is written.
  // Safe to call more than once.
  virtual void OnEnding() = 0;
  // Files dropped on the window, in the order the shell gives them.
  virtual void OnFilesDropped(const std::vector<std::string>& paths) = 0;
  // The model a list view shows; it lives as long as the window.
  virtual TableModel& Table(ListId list) = 0;
};

}  // namespace vantrel
