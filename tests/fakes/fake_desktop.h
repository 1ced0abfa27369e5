#pragma once
// The simulated desktop the logic runs on in tests: widgets, timers, message boxes that
// answer from a script, a file system under a temporary folder, a clock the test sets.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "fakes/fake_icon_pictures.h"
#include "fakes/fake_version_info.h"
#include "fakes/fake_windows.h"
#include "platform/list_fetcher.h"
#include "platform/subscription_policy.h"
#include "platform/subscription_window.h"
#include "platform/utf8_path.h"

namespace vantrel::fakes {

class FakeView final : public MainView {
 public:
  void SetChecked(CheckBoxId box, bool checked) override { checks[static_cast<int>(box)] = checked; }
  bool IsChecked(CheckBoxId box) const override { return checks[static_cast<int>(box)]; }
  void SetStatusPane(int index, const std::string& text) override {
    panes.at(static_cast<std::size_t>(index)) = text;
    ++paneWrites;
  }
  void AppendLogText(const std::string& text) override { log += text; }
  void ListChanged(ListId list) override { changedLists.push_back(list); }
  void SetVisible(bool v) override { visible = v; }
  bool IsVisible() const override { return visible == 1; }
  void ShowCentred() override {
    visible = 1;
    ++centred;
  }
  void ShowInFront() override {
    visible = 1;
    ++inFront;
  }
  void ShowList(ListId list) override { shownLists.push_back(list); }
  int centred = 0;
  int inFront = 0;
  std::vector<ListId> shownLists;  // every tab brought to the front for its list

  std::array<bool, 7> checks{};
  std::array<std::string, 7> panes{};
  int paneWrites = 0;
  std::string log;
  std::vector<ListId> changedLists;
  int visible = -1;  // -1 until start-up decides
};

class FakeTimers final : public Timers {
 public:
  void SetPeriod(TimerId timer, int milliseconds) override {
    periods[static_cast<int>(timer)] = milliseconds;
    ++sets[static_cast<int>(timer)];
  }
  int Period(TimerId timer) const override { return periods[static_cast<int>(timer)]; }
  int Sets(TimerId timer) const { return sets[static_cast<int>(timer)]; }
  std::array<int, kTimerCount> periods{};
  // Every set restarts a timer's countdown, as a real timer's does.
  std::array<int, kTimerCount> sets{};
};

class FakeDialogs final : public Dialogs {
 public:
  void ShowMessage(const std::string& text) override { events.push_back("message:" + text); }
  void ShowWarning(const std::string& text) override { events.push_back("warning:" + text); }
  bool Ask(const std::string& text) override {
    events.push_back("ask:" + text);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void Beep() override { events.push_back("beep"); }

  std::deque<bool> answers;
  std::vector<std::string> events;
};

// Windows paths on real files: a drive letter maps to a folder of the test's, and the
// local application-data folder is a real absolute path.
class FakeFileSystem final : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) const override {
    if (path.size() == 3 && path[1] == ':') return drives.count(path.substr(0, 1)) != 0;
    return std::filesystem::is_directory(Utf8Path(path));
  }
  bool FileExists(const std::string& path) const override { return std::filesystem::exists(Utf8Path(path)); }
  bool MakePrivateDirectory(const std::string& path) override {
    std::error_code error;
    if (!std::filesystem::create_directory(Utf8Path(path), error)) return false;
    privateFolders.insert(path);
    return true;
  }
  std::string LocalAppDataFolder() const override { return localAppData; }
  bool IsNetworkDrive(char driveLetter) const override { return networkDrives.count(driveLetter) != 0; }
  // As `driveKinds` says; otherwise C: and a letter of `drives` are local disks, one of
  // `networkDrives` a share, any other none.
  DriveKind KindOfDrive(char driveLetter) const override {
    if (const auto kind = driveKinds.find(driveLetter); kind != driveKinds.end()) return kind->second;
    if (driveLetter == 'C' || drives.count(std::string(1, driveLetter))) return DriveKind::kFixed;
    return networkDrives.count(driveLetter) ? DriveKind::kNetwork : DriveKind::kNone;
  }

  std::set<std::string> drives;  // e.g. "D"
  std::set<char> networkDrives;  // e.g. 'N', mapped to a share
  std::map<char, DriveKind> driveKinds;
  std::string localAppData;
  std::set<std::string> privateFolders;  // made by MakePrivateDirectory
};

class FakeClock final : public Clock {
 public:
  LocalTime Now() const override { return now; }
  bool Uses24HourClock() const override { return clock24; }
  std::uint64_t TickCount() const override { return ticks; }
  LocalTime now{2018, 1, 8, 9, 5, 3};
  bool clock24 = true;
  std::uint64_t ticks = 0;
};

// Events by name; a name in `denied` exists at another integrity level and cannot be opened.
class FakeInstanceMarker final : public InstanceMarker {
 public:
  InstanceClaim Claim(const std::string& name) override {
    ++claims;
    if (failing) return InstanceClaim::kFailed;
    if (denied.count(name)) return InstanceClaim::kAnotherRuns;
    return names.insert(name).second ? InstanceClaim::kClaimed : InstanceClaim::kAnotherRuns;
  }
  bool Exists(const std::string& name) const { return names.count(name) != 0; }
  // Whether a running instance has a main window to ask; counts the requests.
  bool AskRunningInstanceToShow() override {
    ++showRequests;
    return runningMainWindow;
  }
  bool runningMainWindow = true;
  int showRequests = 0;
  std::set<std::string> names;
  std::set<std::string> denied;
  bool failing = false;
  int claims = 0;
};

struct ProcessEnded {};

class FakeOwnProcess final : public OwnProcess {
 public:
  std::string CommandLine() const override { return commandLine; }
  std::string ExecutablePath() const override { return executablePath; }
  std::uint32_t ProcessId() const override { return processId; }
  bool IsUserAdmin() const override { return admin; }
  bool IsElevated() const override { return elevated; }
  bool ProgramFolderIsProtected() const override { return protectedFolder; }
  bool RelaunchElevated() override {
    ++relaunches;
    return relaunchAccepted;
  }
  void Exit() override { exited = true; }
  // Nothing after it runs: the test's call returns through this exception.
  void ExitNow() override {
    exited = true;
    throw ProcessEnded{};
  }

  std::string commandLine = "\"C:\\Program Files\\Vantrel\\Vantrel.exe\"";
  std::string executablePath = "C:\\Program Files\\Vantrel\\Vantrel.exe";
  std::uint32_t processId = 0;  // tests that need the program among the processes set it
  bool admin = true;
  bool elevated = false;
  bool protectedFolder = true;  // false: installed for one user, or a portable copy
  int relaunches = 0;
  bool relaunchAccepted = true;  // false: the elevation prompt answered No
  bool exited = false;
};

// Settings files by path, key by key; a path in `unwritable` refuses writes.
class FakeSettingsFile final : public SettingsFile {
 public:
  std::optional<std::string> Read(const std::string& path, const std::string& key) const override {
    const auto file = files.find(path);
    if (file == files.end()) return std::nullopt;
    const auto value = file->second.find(key);
    if (value == file->second.end()) return std::nullopt;
    return value->second;
  }
  bool Write(const std::string& path, const std::string& key, const std::string& value) override {
    if (unwritable.count(path)) return false;
    files[path][key] = value;
    return true;
  }
  bool RecordFolder(const std::string& folder) override {
    recordedFolder = folder;
    return true;
  }
  std::string recordedFolder;
  std::map<std::string, std::map<std::string, std::string>> files;
  std::set<std::string> unwritable;
};

// The two Run values. `refuseWrite` and `refuseDelete` refuse both keys, as security
// software would; `machineLocked` refuses the machine's key only, as for a standard user.
class FakeAutostartRegistry final : public AutostartRegistry {
 public:
  bool ValueExists(RunKey key) const override { return Slot(key).has_value(); }
  std::optional<std::string> ReadValue(RunKey key) const override { return Slot(key); }
  bool WriteValue(RunKey key, const std::string& data) override {
    writes.push_back(key);
    if (refuseWrite || (key == RunKey::kMachine && machineLocked)) return false;
    Slot(key) = data;
    return true;
  }
  bool DeleteValue(RunKey key) override {
    if (refuseDelete || (key == RunKey::kMachine && machineLocked)) return false;
    const bool existed = Slot(key).has_value();
    Slot(key).reset();
    return existed;
  }
  std::optional<std::string> value;      // the machine's
  std::optional<std::string> userValue;  // the current user's
  bool refuseWrite = false;
  bool refuseDelete = false;
  bool machineLocked = false;
  std::vector<RunKey> writes;

 private:
  std::optional<std::string>& Slot(RunKey key) { return key == RunKey::kMachine ? value : userValue; }
  const std::optional<std::string>& Slot(RunKey key) const { return key == RunKey::kMachine ? value : userValue; }
};

// Processes in snapshot order.
class FakeProcesses final : public Processes {
 public:
  std::uint32_t Start(const std::string& exeName, const std::string& imagePath = "") {
    const std::uint32_t id = m_nextId;
    m_nextId += 4;
    StartWithId(id, exeName, imagePath);
    return id;
  }
  // A process that gets this id, as a new process may get an ended one's.
  void StartWithId(std::uint32_t id, const std::string& exeName, const std::string& imagePath = "") {
    running.push_back({id, exeName, ++m_starts});
    paths[id] = imagePath;
  }
  // A process started by the running process `parentId`.
  std::uint32_t StartChildOf(std::uint32_t parentId, const std::string& exeName, const std::string& imagePath = "") {
    const std::uint32_t id = Start(exeName, imagePath);
    running.back().parentProcessId = parentId;
    return id;
  }
  std::vector<ProcessEntry> Snapshot() const override {
    ++snapshots;
    return running;
  }
  // An id in `protectedIds` survives every attempt, as a process without the rights would.
  // The name and a given creation time are checked as the real adapter checks them on the
  // handle it ends.
  bool Terminate(std::uint32_t processId, const std::string& exeName, std::uint64_t creationTime) override {
    if (beforeTerminate) beforeTerminate(processId);
    attempts.push_back(processId);
    const auto found = std::find_if(running.begin(), running.end(),
                                    [&](const ProcessEntry& p) { return p.processId == processId; });
    if (found == running.end() || FoldAscii(found->exeName) != FoldAscii(exeName)) return false;
    if (creationTime != 0 && found->creationTime != creationTime) return false;
    if (protectedIds.count(processId)) return false;
    running.erase(found);
    terminated.push_back(processId);
    return true;
  }
  std::string RawImagePath(std::uint32_t processId) const override {
    ++pathReads;
    const auto found = paths.find(processId);
    return found == paths.end() ? "" : found->second;
  }
  std::string FullImagePath(std::uint32_t processId) const override {
    ++pathReads;
    const auto found = paths.find(processId);
    return found == paths.end() ? "" : found->second;
  }
  std::string RawWindowImagePath(WindowHandle window) const override {
    const auto found = windowPaths.find(window);
    return found == windowPaths.end() ? "" : found->second;
  }
  // As the snapshot gives it: a process started again under an ended one's id has a later one.
  std::uint64_t CreationTime(std::uint32_t processId) const override {
    for (const ProcessEntry& entry : running)
      if (entry.processId == processId) return entry.creationTime;
    return 0;
  }
  std::string SystemDirectory() const override { return "C:\\Windows\\system32\\"; }
  std::string WindowsDirectory() const override { return "C:\\Windows"; }

  std::vector<ProcessEntry> running;
  std::map<std::uint32_t, std::string> paths;
  std::map<WindowHandle, std::string> windowPaths;
  std::set<std::uint32_t> protectedIds;
  // Runs as an end is asked for, before the process is opened: what may happen to the
  // machine between the look that chose the process and its end.
  std::function<void(std::uint32_t processId)> beforeTerminate;
  std::vector<std::uint32_t> terminated;
  std::vector<std::uint32_t> attempts;
  mutable int snapshots = 0;
  mutable int pathReads = 0;

 private:
  std::uint32_t m_nextId = 1000;
  std::uint64_t m_starts = 0;  // creation times: every start later than the one before
};

// Menus answer from a script: each shown menu takes the next choice, the position of the
// item the user clicks (-1 dismisses), and returns that item's command as Windows does. An
// item with a submenu takes one more choice, the position in that submenu.
class FakeMenus final : public PopupMenus {
 public:
  int ShowMenu(const std::vector<MenuItem>& items, MenuPlacement placement) override {
    shown.push_back(items);
    placements.push_back(placement);
    return Choose(items);
  }
  std::deque<int> choices;
  std::vector<std::vector<MenuItem>> shown;
  std::vector<MenuPlacement> placements;

 private:
  int Choose(const std::vector<MenuItem>& items) {
    if (choices.empty()) return kMenuDismissed;
    const int choice = choices.front();
    choices.pop_front();
    if (choice < 0 || static_cast<std::size_t>(choice) >= items.size()) return kMenuDismissed;
    const MenuItem& item = items[static_cast<std::size_t>(choice)];
    // A separator or a greyed item cannot be chosen.
    if (item.text.empty() || !item.enabled) return kMenuDismissed;
    return item.children.empty() ? item.command : Choose(item.children);
  }
};

// Explorer windows asked for, by path; only files listed in `existing` are shown.
class FakeShell final : public Shell {
 public:
  bool RevealFileInFolder(const std::string& path) override {
    asked.push_back(path);
    if (!existing.count(path)) return false;
    revealed.push_back(path);
    return true;
  }
  bool OpenDocument(const std::string& target) override {
    opened.push_back(target);
    return opens;
  }
  std::string UnpackBuiltInTutorials() override {
    ++unpacks;
    return unpackedFolder;
  }
  std::set<std::string> existing;
  bool opens = true;               // false: as under a system with no browser
  std::string unpackedFolder;      // "" : the built-in pages could not be written
  int unpacks = 0;
  std::vector<std::string> revealed;
  std::vector<std::string> asked;  // every path handed to the shell, shown or not
  std::vector<std::string> opened;
};

// The pop-up rule editor's widgets, as a script of presses and ticks leaves them.
class FakePopupEditorView final : public PopupEditorView {
 public:
  void SetField(PopupField field, const std::string& text) override { fields[field] = text; }
  std::string Field(PopupField field) const override {
    const auto found = fields.find(field);
    return found == fields.end() ? "" : found->second;
  }
  void ShowPicture(PopupPicture picture, bool visible) override { pictures[picture] = visible; }
  void SetExecutableIcon(const std::vector<std::uint8_t>& picture) override { icon = picture; }
  void BeginCapture() override { capturing = true; }
  void EndCapture() override { capturing = false; }
  void SetMatchChoice(PopupMatchChoice shown) override { choice = shown; }
  void SetSourceOnly(bool on) override { sourceOnly = on; }
  void SetSizeOnly(bool on) override { sizeOnly = on; }
  void SetTitleEditable(bool editable) override { titleEditable = editable; }
  void ShowMatchCount(const std::string& text, const std::string& tip) override {
    matchCount = text;
    matchTip = tip;
    matchCounts.push_back(text);
  }

  std::map<PopupField, std::string> fields;
  std::map<PopupPicture, bool> pictures;
  std::vector<std::uint8_t> icon;
  bool capturing = false;
  PopupMatchChoice choice = PopupMatchChoice::kExact;
  bool sourceOnly = false;
  bool sizeOnly = false;
  bool titleEditable = false;
  std::string matchCount, matchTip;
  std::vector<std::string> matchCounts;  // every count shown, in order
};

// The process rule editor's widgets, as a script of typing, presses and ticks leaves them.
class FakeProcessEditorView final : public ProcessEditorView {
 public:
  void SetField(ProcessField field, const std::string& text) override { fields[field] = text; }
  std::string Field(ProcessField field) const override {
    const auto found = fields.find(field);
    return found == fields.end() ? "" : found->second;
  }
  void SetExecutableIcon(const std::vector<std::uint8_t>& picture) override { icon = picture; }
  void BeginCapture() override { capturing = true; }
  void EndCapture() override { capturing = false; }
  void ShowChildren(const std::vector<ChildRow>& shown) override {
    children = shown;
    ++childrenShown;
  }

  std::map<ProcessField, std::string> fields;
  std::vector<std::uint8_t> icon;
  bool capturing = false;
  std::vector<ChildRow> children;  // the list as last shown
  int childrenShown = 0;
};

// Opens each editor on a fake view of its own, runs the test's script on it, then closes
// it. An editor may open inside another's script, as one opened from the tray does.
class FakeEditorWindows final : public EditorWindows {
 public:
  void RunPopupEditor(PopupEditorEvents& events) override {
    ++popupEditorRuns;
    FakePopupEditorView own;
    events.OnCreated(own);
    if (popupScript) popupScript(events, own);
    events.OnClosing();
    view = own;
  }
  void RunProcessEditor(ProcessEditorEvents& events) override {
    ++processEditorRuns;
    FakeProcessEditorView own;
    events.OnCreated(own);
    if (processScript) processScript(events, own);
    events.OnClosing();
    processView = own;
  }
  std::function<void(PopupEditorEvents&, FakePopupEditorView&)> popupScript;
  FakePopupEditorView view;  // the last editor's widgets
  int popupEditorRuns = 0;
  std::function<void(ProcessEditorEvents&, FakeProcessEditorView&)> processScript;
  FakeProcessEditorView processView;
  int processEditorRuns = 0;
};

// The window of the subscribed lists: rows as last shown, the address typed, the warnings.
class FakeSubscriptionWindowView final : public SubscriptionWindowView {
 public:
  void ShowRows(const std::vector<SubscriptionRow>& shown) override {
    rows = shown;
    ++rowsShown;
    if (selection >= static_cast<int>(rows.size())) selection = -1;
  }
  int Selection() const override { return selection; }
  std::string TypedAddress() const override { return address; }
  void ClearTypedAddress() override { address.clear(); }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }

  std::vector<SubscriptionRow> rows;
  int rowsShown = 0;
  int selection = -1;
  std::string address;
  std::vector<std::string> warnings;
};

// Opens the window on a fake view, runs the test's script on it, then closes it.
class FakeSubscriptionWindows final : public SubscriptionWindows {
 public:
  void RunSubscriptionWindow(SubscriptionWindowEvents& events) override {
    ++runs;
    FakeSubscriptionWindowView own;
    events.OnCreated(own);
    if (script) script(events, own);
    events.OnClosing();
    view = own;
  }
  std::function<void(SubscriptionWindowEvents&, FakeSubscriptionWindowView&)> script;
  FakeSubscriptionWindowView view;  // the last window's widgets
  int runs = 0;
};

class FakeTrayIcon final : public TrayIcon {
 public:
  bool Add() override {
    events.push_back("add");
    addedWithTips.push_back(tips.empty() ? "Vantrel" : tips.back());
    present = shellAccepts;
    return shellAccepts;
  }
  void Remove() override {
    events.push_back("remove");
    present = false;
  }
  void SetTip(const std::string& text) override { tips.push_back(text); }
  void SetPaused(bool on) override {
    paused = on;
    pictures.push_back(on ? "paused" : "running");
  }
  std::vector<std::string> tips;  // every tip set, in order
  bool paused = false;
  std::vector<std::string> pictures;  // every change of picture, in order
  std::vector<std::string> addedWithTips;  // the tip each Add put in place
  std::vector<std::string> events;
  bool present = false;
  bool shellAccepts = true;
};

class FakeNotificationArea final : public NotificationArea {
 public:
  std::optional<ClientSize> ToolbarSize() const override { return toolbar; }
  bool SendMouseMove(int x, int y) override {
    moves.push_back({x, y});
    return answersLeft < 0 || answersLeft-- > 0;
  }
  std::uint32_t ShellProcessId() const override { return shellProcessId; }
  std::uint32_t shellProcessId = 0;
  int answersLeft = -1;  // moves the shell answers before it hangs; -1: every one
  std::optional<ClientSize> toolbar;
  std::vector<std::pair<int, int>> moves;
};

// The open and save dialogs answer with the next path of their script ("" cancels).
class FakeFileDialogs final : public FileDialogs {
 public:
  std::string ChooseSaveFile(const std::string& suggestedName) override {
    suggestedNames.push_back(suggestedName);
    return Next(savePaths);
  }
  std::string ChooseOpenFile() override {
    ++openDialogs;
    return Next(openPaths);
  }
  std::deque<std::string> savePaths;
  std::deque<std::string> openPaths;
  std::vector<std::string> suggestedNames;
  int openDialogs = 0;

 private:
  static std::string Next(std::deque<std::string>& paths) {
    if (paths.empty()) return "";
    std::string path = paths.front();
    paths.pop_front();
    return path;
  }
};

// The hook inside other programs: whether it is set, each request in order ("on"/"off"),
// and how setting it comes out on this desktop.
class FakeHoldBack final : public HoldBackSwitch {
 public:
  HoldBackOutcome SetHoldBack(bool on) override {
    requests.push_back(on ? "on" : "off");
    if (on && setting != HoldBackOutcome::kDone) return setting;
    set = on;
    return HoldBackOutcome::kDone;
  }
  HoldBackOutcome setting = HoldBackOutcome::kDone;
  bool set = false;
  std::vector<std::string> requests;
};

// The network as the lists' fetcher sees it: requests noted, answered by the test.
class FakeListFetcher final : public ListFetcher {
 public:
  void StartFetch(const FetchRequest& request) override { requests.push_back(request); }
  std::vector<FetchRequest> requests;
};

// The administrator's list addresses.
class FakeSubscriptionPolicy final : public SubscriptionPolicy {
 public:
  std::vector<std::string> PolicyAddresses() const override { return addresses; }
  std::vector<std::string> addresses;
};

// Everything an App needs, wired together.
struct FakeDesktop {
  FakeView view;
  FakeTimers timers;
  FakeDialogs dialogs;
  FakeFileSystem files;
  FakeClock clock;
  FakeInstanceMarker instance;
  FakeOwnProcess self;
  FakeVersionInfo versions;
  FakeSettingsFile settingsFile;
  FakeAutostartRegistry autostart;
  FakeWindows windows;
  FakeProcesses processes;
  FakeEventLoop eventLoop{windows, &clock.ticks};
  FakeMenus menus;
  FakePointerWindows pointer{windows};
  FakeIconPictures icons;
  FakeEditorWindows editors;
  FakeTrayIcon trayIcon;
  FakeNotificationArea notificationArea;
  FakeShell shell;
  FakeFileDialogs fileDialogs;
  FakeHoldBack holdBack;
  FakeListFetcher listFetcher;
  FakeSubscriptionPolicy subscriptionPolicy;
  FakeSubscriptionWindows subscriptionWindows;

  AppPorts Ports() {
    return {.view = view,
            .timers = timers,
            .dialogs = dialogs,
            .files = files,
            .clock = clock,
            .instance = instance,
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
            .subscriptionWindows = subscriptionWindows};
  }
};

}  // namespace vantrel::fakes
