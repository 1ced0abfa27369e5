// The program's entry: the ports, the main window (whose creation runs start-up) and the
// message loop until the process ends.
#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "app/app.h"
#include "app/settings.h"
#include "popup/held_back_rules.h"
#include "popup/popup_rule_editor.h"
#include "storage/child_entries.h"
#include "process/process_rule_editor.h"
#include "platform/win32/desktop_ports.h"
#include "platform/win32/file_dialogs_win32.h"
#include "platform/win32/hold_back_win32.h"
#include "platform/win32/list_fetcher_win32.h"
#include "platform/win32/subscription_policy_win32.h"
#include "platform/win32/icon_pictures_win32.h"
#include "platform/win32/main_window.h"
#include "platform/win32/pointer_windows_win32.h"
#include "platform/win32/popup_editor_window.h"
#include "platform/win32/subscription_window.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/window_base.h"
#include "platform/win32/window_events_win32.h"
#include "platform/win32/popup_menu_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/system_ports.h"

// The port objects are locals declared before App, so App is destroyed before any of them; the
// return value is the code the quit message carried.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace vantrel;
  // The list view, tab and bar classes are registered before any window exists, because the main
  // window's creation runs start-up, which builds those controls.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  win32::MainWindow window;
  win32::Win32Dialogs dialogs;
  win32::Win32FileSystem files;
  win32::Win32Clock clock;
  win32::Win32InstanceMarker instanceMarker;
  win32::Win32OwnProcess self;
  win32::Win32VersionInfo versions;
  win32::Win32SettingsFile settingsFile;
  win32::Win32AutostartRegistry autostart;
  win32::Win32Windows windows;
  win32::Win32Processes processes;
  win32::Win32EventLoop eventLoop;
  win32::Win32PopupMenus menus;
  win32::Win32Shell shell;
  win32::Win32PointerWindows pointer;
  win32::IconPicturesWin32 icons;
  win32::Win32SubscriptionWindows subscriptionWindows;
  // The two editors get their fixed texts here: the pop-up editor's caption, hint and help for its
  // capture icon, buttons and four pictures, and the process editor's caption, capture help and
  // rule text pattern.
  win32::Win32EditorWindows editors(
      {.caption = kPopupEditorCaption,
       .hint = kPopupEditorHint,
       .captureIconHelp = kCaptureIconHelp,
       .sizeButtonHelp = kSizeButtonTip,
       .testButtonHelp = kTestButtonHelp,
       .pictureHelp = {PictureHelp(PopupPicture::鼠标捕获图片), PictureHelp(PopupPicture::祖句柄图片),
                       PictureHelp(PopupPicture::关闭窗口_图片), PictureHelp(PopupPicture::隐藏窗口_图片)}},
      {.caption = kProcessEditorCaption, .captureIconHelp = kProcessCaptureIconHelp, .ruleTextPattern = kRuleTextPattern});
  win32::Win32TrayIcon trayIcon;
  win32::Win32NotificationArea notificationArea;
  win32::Win32FileDialogs fileDialogs;
  win32::Win32HoldBack holdBack;
  win32::WinHttpListFetcher listFetcher;
  win32::RegistrySubscriptionPolicy subscriptionPolicy;
  // One object may fill several ports: window serves as both view and timers, and windows as
  // lookup, inspection and actions.
  App app({.view = window,
           .timers = window,
           .dialogs = dialogs,
           .files = files,
           .clock = clock,
           .instance = instanceMarker,
           .self = self,
           .versions = versions,
           .settingsFile = settingsFile,
           .autostart = autostart,
           .windowLookup = windows,
           .windowInspection = windows,
           .windowActions = windows,
           .processes = processes,
           .eventLoop = eventLoop,
           .menus = menus,
           .shell = shell,
           .pointer = pointer,
           .icons = icons,
           .editors = editors,
           .trayIcon = trayIcon,
           .notificationArea = notificationArea,
           .fileDialogs = fileDialogs,
           .holdBack = holdBack,
           .listFetcher = listFetcher,
           .subscriptionPolicy = subscriptionPolicy,
           .subscriptionWindows = subscriptionWindows});
  // Set before the window is created, so downloads already reach App's rule subscriptions when
  // start-up runs.
  listFetcher.SetReceiver(app.RuleSubscriptions());
  // Bound before Create, so the messages of the window's creation reach App and run start-up.
  window.Bind(app);

  // VANTREL_NO_WINDOW_EVENTS=1 leaves only the timers to find pop-ups: the performance
  // bench measures the instant trigger against the timer alone with the same build.
  wchar_t noEvents[4] = {};
  // The switch counts only when the variable reads back with '1' first; when it is unset the call
  // returns 0 and the flag stays false.
  const bool windowEventsOff = GetEnvironmentVariableW(L"VANTREL_NO_WINDOW_EVENTS", noEvents, 4) > 0 &&
                               noEvents[0] == L'1';
  // VANTREL_EVENT_PASSES_ONLY=1 keeps the events but not the window they name: only the
  // passes they schedule act, as before a window was matched in its event's own turn.
  wchar_t passesOnly[4] = {};
  const bool eventPassesOnly = GetEnvironmentVariableW(L"VANTREL_EVENT_PASSES_ONLY", passesOnly, 4) > 0 &&
                               passesOnly[0] == L'1';
  // Either switch disables hold-back, as well as changing the event hook set up below.
  if (windowEventsOff || eventPassesOnly) holdBack.Disable();
  // Set by start-up when the setting is on, and by its box whenever it is clicked.
  holdBack.Bind(
      [&app, &windows, seen = std::optional<std::pair<std::uint64_t, bool>>()]() mutable
      -> std::optional<std::vector<HeldBackRule>> {
        // Read again only when the list or the monitor's state changed.
        const bool on = app.Interception().State() == InterceptionState::kIntercepting;
        // The key pairs the pop-up list's revision with the intercepting state; for example, the
        // same revision with monitoring turned off no longer equals the last key.
        const std::pair now{app.Model().popupRules.Revision(), on};
        // An unchanged key gives nullopt, so the rules are not rebuilt on every call.
        if (seen == now) return std::nullopt;
        seen = now;
        // The key changed to not intercepting: an empty rule list, not nullopt.
        if (!on) return std::vector<HeldBackRule>{};
        // HeldBackRulesOf receives the windows port's case folding as a callback.
        return HeldBackRulesOf(app.Model().popupRules,
                               [&windows](const std::string& t) { return windows.FoldCase(t); });
      },
      [&app](HWND hwnd) { return app.Interception().OnHeldBackWindow(reinterpret_cast<std::uintptr_t>(hwnd)); });
  // Each port that shows its own window, menu, icon or dialog gets the main window as its owner
  // through this callback.
  window.OnHandle([&](HWND hwnd) {
    trayIcon.SetOwner(hwnd);
    menus.SetOwner(hwnd);
    editors.SetOwner(hwnd);
    subscriptionWindows.SetOwner(hwnd);
    fileDialogs.SetOwner(hwnd);
  });
  // A failed creation ends the program with 1, before any hook or loop exists.
  if (!window.Create(instance)) return 1;
  // Declared after app, so the hook is destroyed before App. It is created only once Create has
  // returned, after start-up.
  std::optional<win32::WindowEventHook> windowEvents;
  if (!windowEventsOff)
    windowEvents.emplace([&app, eventPassesOnly](HWND hwnd) {
      app.OnWindowEvent(eventPassesOnly ? 0 : reinterpret_cast<std::uintptr_t>(hwnd));
    });

  // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) win32::DispatchQueued(message);
  holdBack.SetHoldBack(false);  // while what it calls back still exists
  // App's ending runs while the tray icon and window still exist; both go only afterwards.
  app.OnEnding();
  trayIcon.Remove();
  // IsWindow skips a window that is already destroyed.
  if (IsWindow(window.Handle())) DestroyWindow(window.Handle());
  // After WM_QUIT, wParam holds the code passed to PostQuitMessage.
  return static_cast<int>(message.wParam);
}
