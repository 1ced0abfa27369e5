/*
 * Tests the process rule editor, its capture-by-drag and its save rules, and then the wiring
 * around it. The ProcessEditorTest fixture runs the editor alone on a rig: each test sets a script
 * that plays the user's part while the editor is open, and queues the dialog answers its questions
 * will take. ProcessEditingWiringTest instead builds an App on a real rule database file in a
 * temporary folder, and opens the editor through the list's menu, double-click and tray. The
 * dialog fake records every question, beep and warning, so the order of questions can be compared
 * whole. Reload counters and the rule rows read back from the database show what was saved and
 * when the list refilled.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "app/app.h"
#include "app/tray.h"
#include "fakes/app_switches.h"
#include "fakes/editor_rigs.h"
#include "fakes/fake_desktop.h"
#include "fakes/test_folder.h"
#include "platform/bmp_image.h"
#include "platform/process_queries.h"
#include "process/process_lists.h"
#include "process/process_monitor.h"
#include "popup/popup_list_commands.h"
#include "process/process_rule_editor.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;
using fakes::FakeProcessEditorView;
using fakes::FakeWindow;
using fakes::ProcessEditorRig;

// These are the question texts as the fake dialogs record them, each with its prefix. They are
// asked before adding a rule, before saving a change, and when closing would lose a capture that
// has no rule text.
constexpr const char* kAddQuestion = "ask:已获取到进程数据，是否添加并监控此程序的残留进程？";
constexpr const char* kChangeQuestion = "ask:进程数据已被改动，是否修改并保存？";
constexpr const char* kGiveUpQuestion =
    "ask:已获取到进程数据，但规则文本为空，关闭后不会保存。\n是否放弃本次获取的数据？选“否”返回填写规则文本。";

using Script = std::function<void(ProcessEditorEvents&, FakeProcessEditorView&)>;

// A main program with one titled top-level window and a button inside it.
struct MainProgram {
  // The process id of the started program, the handle of its titled top-level window and the
  // handle of the button inside it.
  std::uint32_t id;
  WindowHandle window, button;
};
// Registers the process, a 600 x 400 top-level window and a child button. It maps both handles to
// the executable path and marks that path as having an icon, so a capture of either handle can
// read the path and show its picture.
MainProgram StartMain(fakes::FakeDesktop& d, const std::string& title = "主窗口") {
  const std::uint32_t id = d.processes.Start("vmain.exe", "C:\\Apps\\vmain.exe");
  const WindowHandle window = d.windows.Add({0, id, 1, title, "VMain", {0, 0, 600, 400}});
  FakeWindow button{0, id, 1, "确定", "Button", {20, 20, 100, 50}};
  button.child = true;
  button.parent = window;
  const WindowHandle control = d.windows.Add(button);
  d.processes.windowPaths[window] = "C:\\Apps\\vmain.exe";
  d.processes.windowPaths[control] = "C:\\Apps\\vmain.exe";
  d.icons.withIcon.insert("C:\\Apps\\vmain.exe");
  return {id, window, control};
}

// A rule stored as the list would hold it, read back with its record number: what modify
// mode opens on.
ProcessRule StoreRule(ProcessEditorRig& rig, const ProcessRow& row) { return rig.StoreRule(Process(row.Values())); }

// The editor alone on its rig, as the list and the tray open it.
class ProcessEditorTest : public ::testing::Test {
 protected:
  // The main window starts visible so that tests can see the editor hide it while open and show it
  // again afterwards.
  ProcessEditorTest() { desktop.view.visible = 1; }
  // Runs whatever script is in desktop.editors.processScript at the moment of the call, so tests
  // must set the script before opening. An unset script leaves the editor to close at once.
  void OpenToAdd() { rig.Run(desktop.editors.processScript); }
  void OpenToModify(const ProcessRule* opened) {
    rig.Run(desktop.editors.processScript, opened, {.mode = EditorMode::kModify});
  }
  std::vector<ProcessRow> Rules() { return ProcessRows(rig.db); }
  // Delegates to the rig's capture, which drags the editor's icon onto the window so that the
  // fields fill before the script goes on.
  void DragOnto(ProcessEditorEvents& editor, WindowHandle window) { rig.Capture(editor, window); }

  ProcessEditorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
};

// The list's commands, the tray and the monitor around the editor, as the main window wires
// them: an App connected to a real rule database in a temporary folder.
class ProcessEditingWiringTest : public ::testing::Test {
 protected:
  // Each test starts from an empty folder holding a freshly created database file that the App's
  // model connects to. A failed ASSERT here ends the test before it runs.
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel-process-editor-");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    const std::string path = PathToUtf8(m_folder / "rules.mdb");
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(path));
    ASSERT_TRUE(app.Model().数据库连接1.ConnectDatabase(path));
  }
  void TearDown() override { fs::remove_all(m_folder); }

  // Reloading after the add puts the row into the App's list, so a test can select it by index.
  void Store(const ProcessRow& rule) {
    ASSERT_TRUE(AddProcess(app.Model().数据库连接1, rule.Values()));
    app.LoadProcessRules();
  }
  std::vector<ProcessRow> Rules() { return ProcessRows(app.Model().数据库连接1); }

  // The four steps a capture needs, in order. The press starts capturing, the pointed window is
  // read only by a tick, and the release ends the capture.
  static void DragOnto(ProcessEditorEvents& editor, fakes::FakeDesktop& d, WindowHandle window) {
    editor.OnIconPress();
    d.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
  }

  fakes::FakeDesktop desktop;
  App app{desktop.Ports()};
  fs::path m_folder;
};

// ---------------------------------------------------------------- queries

TEST(ListProcesses, GivesNamesAndIdsInSnapshotOrderAndReplacesBothLists) {
  fakes::FakeDesktop d;
  const std::uint32_t a = d.processes.Start("a.exe");
  const std::uint32_t b = d.processes.Start("B.exe");
  std::vector<std::string> names = {"stale"};
  std::vector<std::uint32_t> ids = {7, 8};
  EXPECT_EQ(ListProcesses(d.processes, names, ids), 2u);
  EXPECT_EQ(names, (std::vector<std::string>{"a.exe", "B.exe"}));
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{a, b}));
  d.processes.running.clear();  // as a snapshot that could not be taken
  EXPECT_EQ(ListProcesses(d.processes, names, ids), 0u);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(ids.empty());
}

// Only a top-level window whose owner appears in the snapshot yields a name. Controls, handle 0,
// ended owners, owner id 0 and unknown handles all give "".
TEST(GetTopWindowProcessName, NamesTheOwnerOfATopLevelWindowOnly) {
  fakes::FakeDesktop d;
  d.processes.Start("first.exe");
  const std::uint32_t owner = d.processes.Start("Owner.EXE");
  const WindowHandle top = d.windows.Add({0, owner, 1, "Main", "MainClass"});
  FakeWindow button{0, owner, 1, "OK", "Button"};
  button.child = true;
  button.parent = top;
  const WindowHandle control = d.windows.Add(button);
  const WindowHandle orphan = d.windows.Add({0, 4242, 1, "Gone", "X"});  // its process has ended
  const WindowHandle unowned = d.windows.Add({0, 0, 0, "", "Y"});

  struct Case {
    const char* name;
    WindowHandle window;
    std::string expected;
  } cases[] = {
      {"a top-level window", top, "Owner.EXE"},
      {"a control inside a window", control, ""},
      {"handle 0", 0, ""},
      {"a window of a process that is not in the snapshot", orphan, ""},
      {"a window whose owner reads as id 0", unowned, ""},
      {"no such window", 0x7777, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTopWindowProcessName(d.windows, d.processes, c.window), c.expected) << c.name;
}

// ---------------------------------------------------------------- capture

TEST_F(ProcessEditorTest, DraggingOntoATitleBarFillsEveryFieldAndTheIcon) {
  const MainProgram main = StartMain(desktop);
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    editor.OnIconPress();
    EXPECT_TRUE(view.capturing);
    desktop.pointer.windowAtCursor = main.window;
    editor.OnTick();
    EXPECT_EQ(view.Field(ProcessField::进程窗口句柄), std::to_string(main.window));
    EXPECT_EQ(view.Field(ProcessField::进程窗口标题), "主窗口");
    EXPECT_EQ(view.Field(ProcessField::进程窗口路径), "C:\\Apps\\vmain.exe");
    EXPECT_EQ(view.Field(ProcessField::进程窗口名称), "vmain.exe");
    EXPECT_EQ(view.icon, fakes::FakeIconPictures::PictureFor("C:\\Apps\\vmain.exe"));
    editor.OnIconRelease();
    EXPECT_FALSE(view.capturing);
  };
  // The capture has a name but no rule text, so closing asks the give-up question, and this answer
  // gives it up.
  desktop.dialogs.answers = {true};  // closed without a rule text: the capture given up
  OpenToAdd();
  EXPECT_EQ(desktop.editors.processEditorRuns, 1);
}

// Each capture records what the pointed handle itself gives. The control yields its own handle,
// title and path but no name, since there is no walk to its parent. The untitled window has no
// entry in windowPaths, so it has a name but no path. Handle 0 gives "0" and nothing else.
TEST_F(ProcessEditorTest, ACaptureTakesTheWindowItselfAndPutsNoDefaultsIn) {
  const MainProgram main = StartMain(desktop);
  const WindowHandle untitled = desktop.windows.Add({0, main.id, 1, "", "Plain"});  // path unreadable
  struct Case {
    const char* name;
    WindowHandle window;
    std::string handle, title, path, exe;
  } cases[] = {
      {"a control: no walk up to its window, no name", main.button, std::to_string(main.button), "确定",
       "C:\\Apps\\vmain.exe", ""},
      {"an untitled window without a readable path", untitled, std::to_string(untitled), "", "", "vmain.exe"},
      {"nothing under the cursor", 0, "0", "", "", ""},
  };
  for (const Case& c : cases) {
    desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
      DragOnto(editor, c.window);
      EXPECT_EQ(view.Field(ProcessField::进程窗口句柄), c.handle) << c.name;
      EXPECT_EQ(view.Field(ProcessField::进程窗口标题), c.title) << c.name;
      EXPECT_EQ(view.Field(ProcessField::进程窗口路径), c.path) << c.name;
      EXPECT_EQ(view.Field(ProcessField::进程窗口名称), c.exe) << c.name;
      // Without a path the icon is the white square, not a picture.
      if (c.path.empty()) {
        EXPECT_EQ(view.icon, WhiteSquareBmp32()) << c.name;
      }
    };
    desktop.dialogs.answers = {true};  // a name caught without a rule text: given up
    OpenToAdd();
  }
  // Only a capture that produced a name asks the give-up question. The other cases close silently.
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{kGiveUpQuestion})
      << "only the untitled window gave a name, and no rule text: asked once whether to give it up";
  EXPECT_TRUE(Rules().empty());
}

// The release comes before any tick, so the queued tick finds capturing already off and leaves the
// typed title and the empty handle field alone.
TEST_F(ProcessEditorTest, PressAndReleaseBeforeATickChangeNoField) {
  const MainProgram main = StartMain(desktop);
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    view.SetField(ProcessField::进程窗口标题, "typed");
    desktop.pointer.windowAtCursor = main.window;
    editor.OnIconPress();
    editor.OnIconRelease();
    editor.OnTick();  // a tick already queued when the button came up polls nothing
    EXPECT_EQ(view.Field(ProcessField::进程窗口标题), "typed");
    EXPECT_EQ(view.Field(ProcessField::进程窗口句柄), "");
    EXPECT_FALSE(view.capturing);
  };
  OpenToAdd();
  EXPECT_EQ(desktop.editors.processEditorRuns, 1);
}

// The release happens inside the tick's path query, yet that tick still writes its name field. The
// next tick, after the release, reads nothing, so the handle stays the main window's and not the
// button's.
TEST_F(ProcessEditorTest, AReleaseInsideATickLetsThatTickFinishWithItsOwnValues) {
  const MainProgram main = StartMain(desktop);
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    editor.OnIconPress();
    desktop.pointer.windowAtCursor = main.window;
    // The path query dispatches messages: the button comes up in the middle of the tick.
    desktop.eventLoop.duringDispatch = [&] { editor.OnIconRelease(); };
    editor.OnTick();
    EXPECT_FALSE(view.capturing);
    EXPECT_EQ(view.Field(ProcessField::进程窗口名称), "vmain.exe");
    desktop.pointer.windowAtCursor = main.button;
    editor.OnTick();
    EXPECT_EQ(view.Field(ProcessField::进程窗口句柄), std::to_string(main.window)) << "no tick after the release";
  };
  desktop.dialogs.answers = {true};  // closed without a rule text: the capture given up
  OpenToAdd();
}

// Under load a tick's path query outlasts the 100 ms period, and the next tick runs inside
// it with the pointer moved on: the fields are that later tick's, every one of them.
TEST_F(ProcessEditorTest, ATickInsideAnOlderTickLeavesAllFieldsToTheNewerOne) {
  // The desktop window belongs to a second process, so the outer tick's fields would all differ
  // from the inner tick's if the outer one wrote last.
  const MainProgram main = StartMain(desktop);
  const std::uint32_t other = desktop.processes.Start("explorer.exe", "C:\\windows\\explorer.exe");
  const WindowHandle desk = desktop.windows.Add({0, other, 1, "", "Progman", {0, 0, 1280, 800}});
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    editor.OnIconPress();
    desktop.pointer.windowAtCursor = desk;  // the drag crosses the desktop...
    desktop.eventLoop.duringDispatch = [&] {
      desktop.pointer.windowAtCursor = main.window;  // ...and the next tick finds the program
      editor.OnTick();
    };
    editor.OnTick();
    editor.OnIconRelease();
    EXPECT_EQ(view.Field(ProcessField::进程窗口句柄), std::to_string(main.window));
    EXPECT_EQ(view.Field(ProcessField::进程窗口标题), "主窗口");
    EXPECT_EQ(view.Field(ProcessField::进程窗口路径), "C:\\Apps\\vmain.exe");
    EXPECT_EQ(view.Field(ProcessField::进程窗口名称), "vmain.exe");
  };
  desktop.dialogs.answers = {true};  // closed without a rule text: the capture given up
  OpenToAdd();
}

// The script presses the icon and returns, so the editor closes mid-capture. Afterwards the view
// must report capturing off.
TEST_F(ProcessEditorTest, ClosingMidDragEndsTheCapture) {
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView&) { editor.OnIconPress(); };
  OpenToAdd();
  EXPECT_EQ(desktop.editors.processEditorRuns, 1);
  EXPECT_FALSE(desktop.editors.processView.capturing);
}

// ---------------------------------------------------------------- add mode

struct AddCase {
  const char* name;
  std::string title, exe, ruleText, path;
  std::deque<bool> answers;
  std::vector<std::string> events;
  std::vector<ProcessRow> stored;
};

// An empty name closes without a question and stores nothing. An empty rule text asks the give-up
// question. An empty title or path is stored as its unknown marker. A quote is stored as typed. No
// to the add question stores nothing. The process list reloads once per stored rule, and the main
// window is hidden while editing and shown again afterwards.
TEST(ProcessEditorAddMode, SavesOnlyANamedRuleWithTextAfterYes) {
  const AddCase cases[] = {
      {"name empty", "主窗口", "", "助手：child.exe", "C:\\a.exe", {true}, {}, {}},
      {"rule text empty: Yes gives the capture up", "主窗口", "vmain.exe", "", "C:\\a.exe", {true},
       {kGiveUpQuestion}, {}},
      {"everything typed", "主窗口", "vmain.exe", "助手：child.exe*更新：updater.exe", "C:\\Apps\\vmain.exe", {true},
       {kAddQuestion},
       {{"主窗口", "vmain.exe", "助手：child.exe*更新：updater.exe", "C:\\Apps\\vmain.exe"}}},
      {"no title, no path: the unknown markers", "", "vmain.exe", "助手：child.exe", "", {true}, {kAddQuestion},
       {{"未知标题", "vmain.exe", "助手：child.exe", "未知路径"}}},
      {"a quote in the rule text is kept", "it's", "vmain.exe", "a'b：c.exe", "C:\\a.exe", {true}, {kAddQuestion},
       {{"it's", "vmain.exe", "a'b：c.exe", "C:\\a.exe"}}},
      {"answered No", "主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe", {false}, {kAddQuestion}, {}},
  };
  for (const AddCase& c : cases) {
    ProcessEditorRig rig;
    fakes::FakeDesktop& d = rig.desktop;
    d.view.visible = 1;
    d.dialogs.answers = c.answers;
    rig.Run([&](ProcessEditorEvents&, FakeProcessEditorView& view) {
      EXPECT_EQ(d.view.visible, 0) << c.name << ": hidden while editing";
      EXPECT_TRUE(view.fields.empty()) << c.name << ": add mode starts empty";
      view.SetField(ProcessField::进程窗口标题, c.title);
      view.SetField(ProcessField::进程窗口名称, c.exe);
      view.SetField(ProcessField::进程规则文本, c.ruleText);
      view.SetField(ProcessField::进程窗口路径, c.path);
    });
    ASSERT_EQ(d.editors.processEditorRuns, 1) << c.name;
    EXPECT_EQ(d.dialogs.events, c.events) << c.name;
    const std::vector<ProcessRow> stored = ProcessRows(rig.db);
    ASSERT_EQ(stored.size(), c.stored.size()) << c.name;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(stored[i].title, c.stored[i].title) << c.name;
      EXPECT_EQ(stored[i].processName, c.stored[i].processName) << c.name;
      EXPECT_EQ(stored[i].ruleText, c.stored[i].ruleText) << c.name;
      EXPECT_EQ(stored[i].path, c.stored[i].path) << c.name;
    }
    // processLoads counts reloads of the process list, so zero stored rows means zero reloads.
    EXPECT_EQ(rig.reload.processLoads, static_cast<int>(c.stored.size())) << c.name << ": the list refilled";
    EXPECT_EQ(rig.reload.popupLoads, 0) << c.name;
    EXPECT_EQ(d.view.visible, 1) << c.name << ": the main window comes back";
  }
}

// The label plus colon are three characters, so adding 253 makes 256 and adding 252 makes 255, the
// column's limit. The first add fails with a beep and a warning naming the cause. The editor then
// reopens holding the whole capture and the too-long text, and the second add succeeds.
TEST_F(ProcessEditorTest, AFailedAddWarnsWithItsCauseAndReopensTheEditorWithWhatWasCaptured) {
  const MainProgram main = StartMain(desktop);
  const std::string tooLong = "助手：" + std::string(253, 'x');  // 256 characters, over the column's 255
  const std::string shortened = "助手：" + std::string(252, 'x');
  desktop.dialogs.answers = {true, true};
  std::map<ProcessField, std::string> reopenedWith;
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    // processEditorRuns already counts the current run, so 1 means the first opening.
    if (desktop.editors.processEditorRuns == 1) {
      DragOnto(editor, main.window);
      view.SetField(ProcessField::进程规则文本, tooLong);
      return;
    }
    EXPECT_EQ(desktop.view.visible, 0) << "the main window hides again behind the reopened editor";
    reopenedWith = view.fields;
    view.SetField(ProcessField::进程规则文本, shortened);  // the user mends the text and closes again
  };
  OpenToAdd();
  EXPECT_EQ(desktop.editors.processEditorRuns, 2);
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{kAddQuestion, "beep", "warning:添加数据失败\n原因：有一项内容超过 255 个字符",
                                      kAddQuestion}));
  EXPECT_EQ(reopenedWith[ProcessField::进程窗口标题], "主窗口");
  EXPECT_EQ(reopenedWith[ProcessField::进程窗口名称], "vmain.exe");
  EXPECT_EQ(reopenedWith[ProcessField::进程窗口路径], "C:\\Apps\\vmain.exe");
  EXPECT_EQ(reopenedWith[ProcessField::进程规则文本], tooLong);
  ASSERT_EQ(Rules().size(), 1u);
  EXPECT_EQ(Rules()[0].ruleText, shortened);
  EXPECT_EQ(rig.reload.processLoads, 1) << "the list refilled once, after the save that worked";
  EXPECT_EQ(desktop.view.visible, 1);
}

// Answers: Yes to the first add, which fails on the long text, then No at the reopened editor. The
// keepMainHidden option is carried into the reopened run too, so the window stays hidden
// throughout.
TEST_F(ProcessEditorTest, AFailedSaveGivenUpAtTheReopenedEditorStoresNothing) {
  const MainProgram main = StartMain(desktop);
  desktop.view.visible = 0;  // opened from the tray with the window hidden
  desktop.dialogs.answers = {true, false};
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    EXPECT_TRUE(dynamic_cast<ProcessRuleEditor&>(editor).Opening().keepMainHidden)
        << "run " << desktop.editors.processEditorRuns;
    if (desktop.editors.processEditorRuns > 1) return;
    DragOnto(editor, main.window);
    view.SetField(ProcessField::进程规则文本, "助手：" + std::string(253, 'x'));
  };
  rig.Run(desktop.editors.processScript, nullptr, {.mode = EditorMode::kAdd, .keepMainHidden = true});
  EXPECT_EQ(desktop.editors.processEditorRuns, 2);
  EXPECT_EQ(desktop.dialogs.events.back(), kAddQuestion) << "the reopened editor asks again; No gives it up";
  EXPECT_TRUE(Rules().empty());
  EXPECT_EQ(rig.reload.processLoads, 0);
  EXPECT_EQ(desktop.view.visible, 0) << "a window hidden before stays hidden";
}

// ---------------------------------------------------------------- the rule text's check

TEST(ProcessEditorRuleTextCheck, AnEntryWithoutAProcessIsNamedBeforeTheSaveAndMayBeSavedAnyway) {
  struct CheckCase {
    const char* name;
    std::string ruleText;
    std::deque<bool> answers;
    std::vector<std::string> events;
    bool stored;
  };
  // The question is built by the same function the editor uses, so the test checks which entries
  // are named, not the wording.
  const std::string nameless =
      "ask:" + NamelessEntriesQuestion({"updater.exe"});
  const CheckCase cases[] = {
      {"ASCII colons need no question", "助手:child.exe*更新:updater.exe", {true}, {kAddQuestion}, true},
      {"saved anyway", "助手：child.exe*updater.exe", {true, true}, {nameless, kAddQuestion}, true},
      {"saved anyway, then No to the save", "助手：child.exe*updater.exe", {true, false}, {nameless, kAddQuestion},
       false},
  };
  for (const CheckCase& c : cases) {
    ProcessEditorRig rig;
    fakes::FakeDesktop& d = rig.desktop;
    const MainProgram main = StartMain(d);
    d.dialogs.answers = c.answers;
    rig.Run([&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
      rig.Capture(editor, main.window);
      view.SetField(ProcessField::进程规则文本, c.ruleText);
    });
    EXPECT_EQ(d.editors.processEditorRuns, 1) << c.name;
    EXPECT_EQ(d.dialogs.events, c.events) << c.name;
    EXPECT_EQ(ProcessRows(rig.db).size(), c.stored ? 1u : 0u) << c.name;
  }
}

// No to the nameless-entry question sends the user back. The editor reopens with the faulty text
// and the captured name, the user fixes the colon, and Yes to the add question stores the fixed
// text.
TEST_F(ProcessEditorTest, ChoosingToFixTheRuleTextReopensTheEditorWithIt) {
  const MainProgram main = StartMain(desktop);
  desktop.dialogs.answers = {false, true};
  std::string reopenedText, reopenedName;
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    if (desktop.editors.processEditorRuns == 1) {
      DragOnto(editor, main.window);
      view.SetField(ProcessField::进程规则文本, "助手child.exe");  // the colon forgotten
      return;
    }
    reopenedText = view.Field(ProcessField::进程规则文本);
    reopenedName = view.Field(ProcessField::进程窗口名称);
    view.SetField(ProcessField::进程规则文本, "助手:child.exe");
  };
  OpenToAdd();
  EXPECT_EQ(desktop.editors.processEditorRuns, 2);
  EXPECT_EQ(reopenedText, "助手child.exe");
  EXPECT_EQ(reopenedName, "vmain.exe");
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"ask:" + NamelessEntriesQuestion({"助手child.exe"}), kAddQuestion}));
  ASSERT_EQ(Rules().size(), 1u);
  EXPECT_EQ(Rules()[0].ruleText, "助手:child.exe");
}

// The second entry, a lone full-width colon, has no process. Answers: No sends the user back. Yes
// at the reopened editor saves anyway, since the text still differs from the stored rule. No to
// the change question leaves the stored rule as it was.
TEST_F(ProcessEditorTest, AChangedRuleIsCheckedToo) {
  const ProcessRule opened = StoreRule(rig, {"主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe"});
  // Sent back to be fixed; reopened with the edit, which still differs from the stored rule,
  // and closed as it is: saved anyway, then No to the change.
  desktop.dialogs.answers = {false, true, false};
  std::string reopenedText;
  desktop.editors.processScript = [&](ProcessEditorEvents&, FakeProcessEditorView& v) {
    if (desktop.editors.processEditorRuns == 1) v.SetField(ProcessField::进程规则文本, "助手：child.exe*：");
    else reopenedText = v.Field(ProcessField::进程规则文本);
  };
  OpenToModify(&opened);
  EXPECT_EQ(desktop.editors.processEditorRuns, 2);
  EXPECT_EQ(reopenedText, "助手：child.exe*：");
  const std::string check = "ask:" + NamelessEntriesQuestion({"："});
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{check, check, kChangeQuestion}));
  EXPECT_EQ(Rules().at(0).ruleText, "助手：child.exe");
}

// A text the leftover pass would not list whole is never stored, in either mode: the
// user goes back to fix it (Yes) or gives the edit up (No); no "save anyway".
TEST(ProcessEditorRuleTextCheck, ARuleTextOfMoreThan64EntriesOrAnEmptyOneIsRefusedNamingTheRule) {
  // One entry followed by 64 more, each after a "*", makes 65.
  std::string sixtyFive = "x";
  for (int i = 1; i < 65; ++i) sixtyFive += "*x";
  const std::string tooMany = "ask:" + RefusedRuleTextQuestion("vmain.exe", {RuleTextFault::kTooManyEntries, 65});
  // For an empty entry the number is still the entry count. "a**b" splits into three entries and
  // "*a" into two.
  const std::string empty = "ask:" + RefusedRuleTextQuestion("vmain.exe", {RuleTextFault::kEmptyEntry, 3});
  struct RefusedCase {
    const char* name;
    EditorMode mode;
    std::string ruleText;
    std::deque<bool> answers;
    std::vector<std::string> events;
    int runs;
  };
  // In this question Yes sends the user back and No gives up. Add mode stores nothing, modify mode
  // keeps the stored text, and neither reloads the list.
  const RefusedCase cases[] = {
      {"65 entries, given up", EditorMode::kAdd, sixtyFive, {false}, {tooMany}, 1},
      {"an empty entry, given up", EditorMode::kAdd, "助手：a.exe**更新：b.exe", {false}, {empty}, 1},
      {"65 entries, sent back, given up there", EditorMode::kAdd, sixtyFive, {true, false}, {tooMany, tooMany}, 2},
      {"a change to 65 entries", EditorMode::kModify, sixtyFive, {false}, {tooMany}, 1},
      {"a change to an empty entry", EditorMode::kModify, "*助手：a.exe", {false},
       {"ask:" + RefusedRuleTextQuestion("vmain.exe", {RuleTextFault::kEmptyEntry, 2})}, 1},
  };
  for (const RefusedCase& c : cases) {
    ProcessEditorRig rig;
    fakes::FakeDesktop& d = rig.desktop;
    const ProcessRow stored{"主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe"};
    std::optional<ProcessRule> opened;
    if (c.mode == EditorMode::kModify) opened = StoreRule(rig, stored);
    const MainProgram main = StartMain(d);
    d.dialogs.answers = c.answers;
    rig.Run(
        [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
          if (d.editors.processEditorRuns > 1) {
            EXPECT_EQ(view.Field(ProcessField::进程规则文本), c.ruleText) << c.name << ": reopened with the text to fix";
            return;
          }
          if (c.mode == EditorMode::kAdd) rig.Capture(editor, main.window);
          view.SetField(ProcessField::进程规则文本, c.ruleText);
        },
        opened ? &*opened : nullptr, {.mode = c.mode});
    EXPECT_EQ(d.editors.processEditorRuns, c.runs) << c.name;
    EXPECT_EQ(d.dialogs.events, c.events) << c.name;
    const std::vector<ProcessRow> rules = ProcessRows(rig.db);
    if (c.mode == EditorMode::kAdd) {
      EXPECT_TRUE(rules.empty()) << c.name;
    } else {
      ASSERT_EQ(rules.size(), 1u) << c.name;
      EXPECT_EQ(rules[0].ruleText, stored.ruleText) << c.name;
    }
    EXPECT_EQ(rig.reload.processLoads, 0) << c.name;
  }
}

// The number in the fault is the entry count. kNone yields an empty text, and the empty-entry text
// does not mention the count.
TEST(RefusedRuleTextQuestion, NamesTheRuleTheCountAndTheLimit) {
  EXPECT_EQ(RefusedRuleTextQuestion("vmain.exe", {RuleTextFault::kNone, 64}), "");
  EXPECT_EQ(RefusedRuleTextQuestion("vmain.exe", {RuleTextFault::kTooManyEntries, 65}),
            "vmain.exe 的规则文本有 65 个条目，最多只能有 64 个。\n这样的规则文本不能保存。是否返回修改？选“否”放弃这次修改。");
  EXPECT_EQ(RefusedRuleTextQuestion("vmain.exe", {RuleTextFault::kEmptyEntry, 3}),
            "vmain.exe 的规则文本含有空条目（两个“*”之间或第一个“*”之前没有内容）。\n这样的规则文本不能保存。"
            "是否返回修改？选“否”放弃这次修改。");
}

// ---------------------------------------------------------------- a capture without a rule text

TEST(ProcessEditorCapture, ClosingWithACaptureAndNoRuleTextAsksWhetherToGiveItUp) {
  struct Case {
    const char* name;
    std::deque<bool> answers;
    std::string typedAtSecondRun;  // "" closes the reopened editor as it is
    int runs;
    std::vector<std::string> events;
    bool stored;
  } cases[] = {
      {"Yes gives the capture up", {true}, "", 1, {kGiveUpQuestion}, false},
      {"No reopens it; the text typed then is saved", {false, true}, "助手：child.exe", 2,
       {kGiveUpQuestion, kAddQuestion}, true},
      {"No, then closed empty again: asked again", {false, true}, "", 2, {kGiveUpQuestion, kGiveUpQuestion}, false},
  };
  for (const Case& c : cases) {
    ProcessEditorRig rig;
    fakes::FakeDesktop& d = rig.desktop;
    const MainProgram main = StartMain(d);
    d.dialogs.answers = c.answers;
    std::map<ProcessField, std::string> reopenedWith;
    rig.Run([&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
      if (d.editors.processEditorRuns == 1) {
        rig.Capture(editor, main.window);
        return;
      }
      reopenedWith = view.fields;
      if (!c.typedAtSecondRun.empty()) view.SetField(ProcessField::进程规则文本, c.typedAtSecondRun);
    });
    EXPECT_EQ(d.editors.processEditorRuns, c.runs) << c.name;
    EXPECT_EQ(d.dialogs.events, c.events) << c.name;
    EXPECT_EQ(ProcessRows(rig.db).size(), c.stored ? 1u : 0u) << c.name;
    // Only a reopened editor has fields to compare.
    if (c.runs < 2) continue;
    EXPECT_EQ(reopenedWith[ProcessField::进程窗口标题], "主窗口") << c.name << ": the capture comes back as it was";
    EXPECT_EQ(reopenedWith[ProcessField::进程窗口名称], "vmain.exe") << c.name;
    EXPECT_EQ(reopenedWith[ProcessField::进程窗口路径], "C:\\Apps\\vmain.exe") << c.name;
    EXPECT_EQ(reopenedWith[ProcessField::进程规则文本], "") << c.name;
  }
}

// The first run closes at once in add mode. The second, in modify mode, empties the rule text
// without a capture. Neither run asks anything, since no capture would be lost.
TEST_F(ProcessEditorTest, NothingCapturedOrNothingNewCapturedClosesWithoutTheQuestion) {
  // An editor closed at once in add mode, and a rule whose text was emptied without a new
  // capture in modify mode: nothing was caught that closing would lose.
  OpenToAdd();
  const ProcessRule opened = StoreRule(rig, {"主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe"});
  desktop.editors.processScript = [](ProcessEditorEvents&, FakeProcessEditorView& v) {
    v.SetField(ProcessField::进程规则文本, "");
  };
  OpenToModify(&opened);
  EXPECT_EQ(desktop.editors.processEditorRuns, 2);
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

// In modify mode, a capture of another program followed by an emptied rule text is treated like a
// fresh capture. Yes to giving it up leaves the stored rule with its old name.
TEST_F(ProcessEditorTest, ACaptureOfAnotherProgramInModifyModeWithTheTextEmptiedAsksToo) {
  const ProcessRule opened = StoreRule(rig, {"旧窗口", "old.exe", "助手：child.exe", "C:\\old.exe"});
  const MainProgram main = StartMain(desktop);
  desktop.dialogs.answers = {true};
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    DragOnto(editor, main.window);
    view.SetField(ProcessField::进程规则文本, "");
  };
  OpenToModify(&opened);
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{kGiveUpQuestion});
  EXPECT_EQ(Rules().at(0).processName, "old.exe") << "given up: the rule stays as it was";
}

// Each nameless entry is quoted, an empty one as a pair of quotes. The question also shows the
// label-colon-process form joined by "*".
TEST(NamelessEntriesQuestion, NamesEachEntryAndShowsTheWayARuleIsWritten) {
  const std::string question = NamelessEntriesQuestion({"updater.exe", ""});
  EXPECT_NE(question.find("“updater.exe”、“”"), std::string::npos) << question;
  EXPECT_NE(question.find("标签：进程名*标签：进程名"), std::string::npos) << question;
  EXPECT_NE(question.find("是否仍然保存？"), std::string::npos) << question;
}

// ---------------------------------------------------------------- modify mode

struct ModifyCase {
  const char* name;
  Script edit;
  std::vector<std::string> events;
  ProcessRow stored;
};

// The window handle is not compared, and an emptied name or rule text counts as no change. Any
// other difference, including letter case in the name, asks the change question and is saved as
// typed. An emptied title or path is saved empty, not as the marker add mode would use. Storing a
// rule before the opened one checks that the change lands on the opened rule's row only.
TEST(ProcessEditorModifyMode, AsksOnlyWhenAFieldChanged) {
  const ProcessRow opened{"主窗口", "vmain.exe", "助手：child.exe", "C:\\Apps\\vmain.exe"};
  auto set = [](ProcessField field, std::string text) -> Script {
    return [field, text](ProcessEditorEvents&, FakeProcessEditorView& v) { v.SetField(field, text); };
  };
  const ModifyCase cases[] = {
      {"unchanged", [](ProcessEditorEvents&, FakeProcessEditorView&) {}, {}, opened},
      {"only the handle changed", set(ProcessField::进程窗口句柄, "1234"), {}, opened},
      {"rule text edited", set(ProcessField::进程规则文本, "助手：child.exe*更新：updater.exe"), {kChangeQuestion},
       {"主窗口", "vmain.exe", "助手：child.exe*更新：updater.exe", "C:\\Apps\\vmain.exe"}},
      {"title emptied: saved empty, no marker", set(ProcessField::进程窗口标题, ""), {kChangeQuestion},
       {"", "vmain.exe", "助手：child.exe", "C:\\Apps\\vmain.exe"}},
      {"path emptied: saved empty, no marker", set(ProcessField::进程窗口路径, ""), {kChangeQuestion},
       {"主窗口", "vmain.exe", "助手：child.exe", ""}},
      {"name letter case changed", set(ProcessField::进程窗口名称, "VMain.exe"), {kChangeQuestion},
       {"主窗口", "VMain.exe", "助手：child.exe", "C:\\Apps\\vmain.exe"}},
      {"name emptied: nothing", set(ProcessField::进程窗口名称, ""), {}, opened},
      {"rule text emptied: nothing", set(ProcessField::进程规则文本, ""), {}, opened},
  };
  for (const ModifyCase& c : cases) {
    ProcessEditorRig rig;
    fakes::FakeDesktop& d = rig.desktop;
    StoreRule(rig, {"其他", "other.exe", "甲：x.exe", "C:\\other.exe"});
    const ProcessRule second = StoreRule(rig, opened);
    d.dialogs.answers = {true};
    rig.Run(
        [&](ProcessEditorEvents& e, FakeProcessEditorView& v) {
          EXPECT_EQ(v.Field(ProcessField::进程窗口标题), opened.title) << c.name;
          EXPECT_EQ(v.Field(ProcessField::进程窗口名称), opened.processName) << c.name;
          EXPECT_EQ(v.Field(ProcessField::进程规则文本), opened.ruleText) << c.name;
          EXPECT_EQ(v.Field(ProcessField::进程窗口路径), opened.path) << c.name;
          EXPECT_EQ(v.Field(ProcessField::进程窗口句柄), "") << c.name;
          c.edit(e, v);
        },
        &second, {.mode = EditorMode::kModify});
    ASSERT_EQ(d.editors.processEditorRuns, 1) << c.name;
    EXPECT_EQ(d.dialogs.events, c.events) << c.name;
    const std::vector<ProcessRow> stored = ProcessRows(rig.db);
    ASSERT_EQ(stored.size(), 2u) << c.name;
    EXPECT_EQ(stored[0].processName, "other.exe") << c.name << ": the other rule untouched";
    EXPECT_EQ(stored[1].title, c.stored.title) << c.name;
    EXPECT_EQ(stored[1].processName, c.stored.processName) << c.name;
    EXPECT_EQ(stored[1].ruleText, c.stored.ruleText) << c.name;
    EXPECT_EQ(stored[1].path, c.stored.path) << c.name;
    EXPECT_EQ(rig.reload.processLoads, c.events.empty() ? 0 : 1) << c.name << ": the list refilled after a change";
  }
}

TEST_F(ProcessEditorTest, ModifyAnsweredNoKeepsTheRule) {
  const ProcessRule opened = StoreRule(rig, {"主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe"});
  desktop.dialogs.answers = {false};
  desktop.editors.processScript = [](ProcessEditorEvents&, FakeProcessEditorView& v) {
    v.SetField(ProcessField::进程规则文本, "新：new.exe");
  };
  OpenToModify(&opened);
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{kChangeQuestion});
  EXPECT_EQ(Rules().at(0).ruleText, "助手：child.exe");
  EXPECT_EQ(rig.reload.processLoads, 0);
}

// Opening modify mode with no rule shows every field empty and closes silently. After a capture
// and a rule text, the change question is asked but the save fails with a beep and a warning. The
// third run reopens the editor and asks the change question again.
TEST_F(ProcessEditorTest, ModifyWithoutAnOpenedRuleOpensEmptyAndFailsAfterACapture) {
  StoreRule(rig, {"主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe"});
  const MainProgram main = StartMain(desktop);

  OpenToModify(nullptr);  // closed at once
  EXPECT_EQ(desktop.editors.processEditorRuns, 1);
  for (const auto& [field, text] : desktop.editors.processView.fields)
    EXPECT_EQ(text, "") << "field " << static_cast<int>(field) << ": no row, every field empty";
  EXPECT_TRUE(desktop.dialogs.events.empty());

  desktop.dialogs.answers = {true};
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    if (desktop.editors.processEditorRuns > 2) return;  // the reopened editor, closed as it is
    DragOnto(editor, main.window);
    view.SetField(ProcessField::进程规则文本, "助手：child.exe");
  };
  OpenToModify(nullptr);
  EXPECT_EQ(desktop.editors.processEditorRuns, 3) << "the failed change reopens the editor";
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{kChangeQuestion, "beep", "warning:修改数据失败", kChangeQuestion}));
  EXPECT_EQ(Rules().size(), 1u);
  EXPECT_EQ(Rules().at(0).title, "主窗口");
}

// ---------------------------------------------------------------- the list's commands and the wiring

// Which editor the list's menu items and double-click open (the editor itself is tested
// alone above).
TEST_F(ProcessEditingWiringTest, TheMenuItemsOpenTheEditorInTheirModeAndADoubleClickNeedsARow) {
  Store({"主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe"});
  app.OnListDoubleClick(ListId::进程列表);
  EXPECT_EQ(desktop.editors.processEditorRuns, 0) << "a double-click without a row does nothing";

  std::vector<EditorMode> modes;
  std::vector<std::string> shownNames;
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    modes.push_back(dynamic_cast<ProcessRuleEditor&>(editor).Opening().mode);
    shownNames.push_back(view.Field(ProcessField::进程窗口名称));
  };
  desktop.menus.choices = {0};  // 添加数据
  app.OnListRightClick(ListId::进程列表);
  desktop.menus.choices = {1};  // 修改信息 without a selected row: greyed, nothing opens
  app.OnListRightClick(ListId::进程列表);
  app.Model().进程列表.Select(0);
  desktop.menus.choices = {1};  // 修改信息 on the selected row
  app.OnListRightClick(ListId::进程列表);
  app.OnListDoubleClick(ListId::进程列表);
  EXPECT_EQ(modes, (std::vector<EditorMode>{EditorMode::kAdd, EditorMode::kModify, EditorMode::kModify}));
  EXPECT_EQ(shownNames, (std::vector<std::string>{"", "vmain.exe", "vmain.exe"}));
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

// A saved change refills the list the main window shows.
TEST_F(ProcessEditingWiringTest, ASavedChangeIsWhatTheListShows) {
  Store({"主窗口", "vmain.exe", "助手：child.exe", "C:\\a.exe"});
  app.Model().进程列表.Select(0);
  desktop.dialogs.answers = {true};
  desktop.editors.processScript = [](ProcessEditorEvents&, FakeProcessEditorView& v) {
    v.SetField(ProcessField::进程规则文本, "助手：child.exe*更新：updater.exe");
  };
  app.OnListDoubleClick(ListId::进程列表);
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{kChangeQuestion});
  EXPECT_EQ(app.Model().进程列表.Cell(0, 3), "助手：child.exe*更新：updater.exe");
}

// ---------------------------------------------------------------- opening and closing

TEST_F(ProcessEditingWiringTest, AChangeIsSavedToItsOwnRuleWhateverWasOpenedFromTheTrayMeanwhile) {
  Store({"甲窗口", "a.exe", "助手：a1.exe", "C:\\a.exe"});
  Store({"乙窗口", "b.exe", "助手：b1.exe", "C:\\b.exe"});
  app.Model().进程列表.Select(1);
  desktop.view.visible = 1;
  desktop.dialogs.answers = {true};
  desktop.editors.processScript = [&](ProcessEditorEvents&, FakeProcessEditorView& view) {
    if (desktop.editors.processEditorRuns != 1) return;  // the editors from the tray: closed at once
    app.AddPopupRuleFromTray();
    app.AddProcessRuleFromTray();
    EXPECT_EQ(desktop.view.visible, 0);
    app.LoadProcessRules();
    app.Model().进程列表.Select(0);
    view.SetField(ProcessField::进程规则文本, "助手：b2.exe");
  };
  app.OnListDoubleClick(ListId::进程列表);
  EXPECT_EQ(desktop.editors.processEditorRuns, 2);
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{kChangeQuestion});
  const std::vector<ProcessRow> rules = Rules();
  ASSERT_EQ(rules.size(), 2u) << "changed, not added";
  EXPECT_EQ(rules[0].ruleText, "助手：a1.exe");
  EXPECT_EQ(rules[1].ruleText, "助手：b2.exe");
  EXPECT_EQ(desktop.view.visible, 1);
}

// From the tray, a main window that was hidden before opening stays hidden afterwards. A visible
// one is hidden during the edit and shown again, and its keepMainHidden is false.
TEST_F(ProcessEditingWiringTest, FromTheTrayAHiddenMainWindowStaysHidden) {
  desktop.view.visible = 0;
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView&) {
    EXPECT_EQ(dynamic_cast<ProcessRuleEditor&>(editor).Opening().mode, EditorMode::kAdd);
    EXPECT_TRUE(dynamic_cast<ProcessRuleEditor&>(editor).Opening().keepMainHidden);
  };
  app.AddProcessRuleFromTray();
  EXPECT_EQ(desktop.view.visible, 0);

  desktop.view.visible = 1;
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView&) {
    EXPECT_EQ(desktop.view.visible, 0) << "hidden while editing";
    EXPECT_FALSE(dynamic_cast<ProcessRuleEditor&>(editor).Opening().keepMainHidden);
  };
  app.AddProcessRuleFromTray();
  EXPECT_EQ(desktop.view.visible, 1);
  EXPECT_EQ(desktop.editors.processEditorRuns, 2);
}

// Tray menu choice 3 opens the process editor in add mode, not the pop-up editor, and leaves the
// hidden window hidden.
TEST_F(ProcessEditingWiringTest, TheTrayMenuItemOpensTheEditor) {
  desktop.view.visible = 0;
  desktop.menus.choices = {3};  // 残留进程-添加
  app.OnTrayEvent(TrayEvent::RightClick);
  EXPECT_EQ(desktop.editors.processEditorRuns, 1);
  EXPECT_EQ(desktop.editors.popupEditorRuns, 0);
  EXPECT_EQ(desktop.view.visible, 0);
}

// The rule is added through the list's menu, and its name fills column 2. The first monitor pass
// ends nothing, because the main program runs. Once the main program is terminated and that record
// cleared, the next pass ends only the child and logs the termination.
TEST_F(ProcessEditingWiringTest, ASavedRuleEndsTheChildOnTheNextPassAfterItsMainProgram) {
  const MainProgram main = StartMain(desktop);
  const std::uint32_t child = desktop.processes.Start("child.exe", "C:\\Apps\\child.exe");
  fakes::StartLeftoverMonitoring(app, desktop);
  desktop.dialogs.answers = {true};
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, FakeProcessEditorView& view) {
    DragOnto(editor, desktop, main.window);
    view.SetField(ProcessField::进程规则文本, "助手：child.exe*更新：updater.exe");
  };
  desktop.menus.choices = {0};
  app.OnListRightClick(ListId::进程列表);
  ASSERT_EQ(Rules().size(), 1u);
  EXPECT_EQ(app.Model().进程列表.Cell(0, 2), "vmain.exe");

  app.OnTimer(TimerId::软件进程监控);
  EXPECT_TRUE(desktop.processes.terminated.empty()) << "the main program still runs";
  ASSERT_TRUE(desktop.processes.Terminate(main.id, "vmain.exe", 0));
  desktop.processes.terminated.clear();
  app.OnTimer(TimerId::软件进程监控);
  EXPECT_EQ(desktop.processes.terminated, std::vector<std::uint32_t>{child});
  EXPECT_NE(desktop.view.log.find("     终结进程 助手"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
