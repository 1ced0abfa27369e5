#pragma once
// Each rule editor alone over the simulated desktop, storing into a real rule database in a
// folder of the test's own: what the lists and the tray open, without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fakes/test_folder.h"
#include "platform/utf8_path.h"
#include "popup/popup_rule_editor.h"
#include "popup/window_guard.h"
#include "process/process_rule_editor.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"

namespace vantrel::fakes {

// The lists' reloads, counted.
class CountingReload final : public RuleListReload {
 public:
  void LoadPopupRules() override { ++popupLoads; }
  void LoadProcessRules() override { ++processLoads; }
  int popupLoads = 0;
  int processLoads = 0;
};

// A rule database file in a fresh folder, removed with the rig.
struct RuleDatabaseFolder {
  explicit RuleDatabaseFolder(const std::string& prefix) : folder(TestFolder(prefix)) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
  }
  ~RuleDatabaseFolder() { std::filesystem::remove_all(folder); }
  std::string Path() const { return PathToUtf8(folder / "rules.mdb"); }
  std::filesystem::path folder;
};

// Each editor's ports on the simulated desktop, as the main window hands them over.
inline PopupEditorPorts PopupEditorPortsOf(FakeDesktop& desktop, const WindowGuard& guard) {
  return {.dialogs = desktop.dialogs,
          .view = desktop.view,
          .pointer = desktop.pointer,
          .windowLookup = desktop.windows,
          .windowActions = desktop.windows,
          .processes = desktop.processes,
          .eventLoop = desktop.eventLoop,
          .files = desktop.files,
          .icons = desktop.icons,
          .guard = guard};
}
inline ProcessEditorPorts ProcessEditorPortsOf(FakeDesktop& desktop) {
  return {.dialogs = desktop.dialogs,
          .view = desktop.view,
          .pointer = desktop.pointer,
          .windowLookup = desktop.windows,
          .windowInspection = desktop.windows,
          .processes = desktop.processes,
          .eventLoop = desktop.eventLoop,
          .files = desktop.files,
          .icons = desktop.icons,
          .versions = desktop.versions};
}

struct PopupEditorRig {
  FakeDesktop desktop;
  RuleDatabaseFolder files{"vantrel-popup-editor-"};
  RuleDatabase db;
  RuleStore store{db};
  CountingReload reload;
  bool forceCloseOn = true;
  WindowGuard guard{{.windows = desktop.windows, .processes = desktop.processes, .self = desktop.self}};

  PopupEditorRig() { EXPECT_TRUE(db.ConnectDatabase(files.Path())); }

  // Opens an editor (on `opened` in modify mode), runs the script on its window, and
  // returns once it is settled, as the list's commands do.
  void Run(const std::function<void(PopupEditorEvents&, FakePopupEditorView&)>& script,
           const PopupRule* opened = nullptr, EditorOpening opening = {}) {
    desktop.editors.popupScript = script;
    PopupRuleEditor editor(PopupEditorPortsOf(desktop, guard), {.store = store, .lists = reload, .forceCloseOn = forceCloseOn}, opened, opening);
    editor.Run(desktop.editors);
  }

  // Points the mouse at a window and lets one tick of a drag pass.
  void Capture(PopupEditorEvents& editor, WindowHandle window) {
    editor.OnIconPress(true);
    desktop.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
  }

  std::vector<PopupRule> Stored() { return store.LoadPopupRules().value(); }
};

struct ProcessEditorRig {
  FakeDesktop desktop;
  RuleDatabaseFolder files{"vantrel-process-editor-"};
  RuleDatabase db;
  RuleStore store{db};
  CountingReload reload;

  ProcessEditorRig() { EXPECT_TRUE(db.ConnectDatabase(files.Path())); }

  // Opens an editor (on `opened` in modify mode), runs the script on its window, and
  // returns once it is settled, as the list's commands do.
  void Run(const std::function<void(ProcessEditorEvents&, FakeProcessEditorView&)>& script,
           const ProcessRule* opened = nullptr, EditorOpening opening = {}) {
    desktop.editors.processScript = script;
    ProcessRuleEditor editor(ProcessEditorPortsOf(desktop), {.store = store, .lists = reload}, opened, opening);
    editor.Run(desktop.editors);
  }

  // Points the mouse at a window and lets one tick of a drag pass.
  void Capture(ProcessEditorEvents& editor, WindowHandle window) {
    editor.OnIconPress();
    desktop.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
  }

  // Stores a rule as the list would hold it, and gives it back read from the table, record
  // number included, ready to be opened in modify mode.
  ProcessRule StoreRule(const ProcessRule& rule) {
    EXPECT_TRUE(store.Add(rule));
    const std::vector<ProcessRule> stored = Stored();
    return stored.empty() ? ProcessRule{} : stored.back();
  }

  std::vector<ProcessRule> Stored() { return store.LoadProcessRules().value(); }
};

}  // namespace vantrel::fakes
