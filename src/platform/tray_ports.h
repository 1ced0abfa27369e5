#pragma once
// The program's icon in the notification area, and the shell's toolbar that holds it.
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

// The clicks on the tray icon that the program answers, decoded where the message arrives.
enum class TrayEvent { LeftClick = 1, DoubleClick = 2, RightClick = 3 };

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Identifier 100, the tip last set ("Vantrel" before any), clicks reported to the main
  // window.
  virtual bool Add() = 0;
  virtual void Remove() = 0;
  // The tip shown from now on, by the icon in place and by every one added later.
  virtual void SetTip(const std::string& tip) = 0;
  // The picture shown from now on, likewise: the paused one (greyed, with a pause mark)
  // while a monitor is stopped, else the program's own.
  virtual void SetPaused(bool paused) = 0;
};

struct ClientSize {
  int width = 0, height = 0;
};

class NotificationArea {
 public:
  virtual ~NotificationArea() = default;
  // The client size of the toolbar under Shell_TrayWnd > TrayNotifyWnd > SysPager;
  // nullopt when the shell has no such chain.
  virtual std::optional<ClientSize> ToolbarSize() const = 0;
  // A mouse move over the toolbar, no button or key held, in its client coordinates;
  // false when the shell did not answer within a short time or is hung.
  virtual bool SendMouseMove(int x, int y) = 0;
  // The process that owns the taskbar (Shell_TrayWnd): the shell whose restart drops our
  // icon. 0 when there is no taskbar.
  virtual std::uint32_t ShellProcessId() const = 0;
};

}  // namespace vantrel
