#pragma once
// Life in the notification area: the tray icon kept in place across shell restarts, its
// clicks and menu, the close button, the exit, and the tutorial pages.
#include "platform/tray_ports.h"

namespace vantrel {

class App;

enum class TutorialPage { PopupInterception, LeftoverProcesses };

// Re-adds the icon and sweeps the notification area when the shell process changed.
void RefreshTrayIcon(App& app);
// The shell announced a new taskbar: the icon goes back in at once.
void OnTaskbarCreated(App& app);
void HandleTrayEvent(App& app, TrayEvent event);
// True when the main window may close (and the program end).
bool HandleCloseRequest(App& app);
void ExitProgram(App& app);
void OpenTutorialPage(App& app, TutorialPage page);

void SweepNotificationArea(App& app);

}  // namespace vantrel
