/*
 * Tests the pop-up rule editor together with the parts around it. The window picker walks to a top
 * ancestor or the smallest child under the cursor. A drag captures a window into the editor's
 * fields. The editor's add, modify and test flows run with their questions. The pop-up list's
 * commands and menu are covered too, along with the main window's timers and tray while an
 * editor's test waits. An editor runs a script given to the fake desktop: the script drives the
 * editor's events and reads its view, and the test then checks stored rows, dialog events and the
 * fake's records. The rigs use a real rule database in a temporary folder. The wiring tests use
 * the whole App because they need its timer dispatch and tray.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/app.h"
#include "fakes/app_switches.h"
#include "fakes/editor_rigs.h"
#include "fakes/fake_desktop.h"
#include "fakes/list_rigs.h"
#include "popup/popup_list_commands.h"
#include "popup/popup_rule_editor.h"
#include "common/window_picker.h"
#include "process/process_rule_editor.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

using fakes::FakePopupEditorView;
using fakes::FakeWindow;

// A list rig with the pop-up table's rules stored and read back, as its commands leave them.
template <typename Rig>
class ListEditingFixture : public ::testing::Test {
 protected:
  ListEditingFixture() {
    // Force-close is off unless a test turns it on, so a test of a stubborn window fails rather
    // than forcing it closed.
    rig.forceClose.on = false;
    desktop.view.visible = 0;  // an editor opens with the main window hidden
  }
  void Store(const PopupRow& rule) {
    // The row is written to the table and the list reloaded, so the new rule shows in the list
    // like one added by the commands.
    ASSERT_TRUE(AddPopup(rig.database, rule.Values()));
    rig.reloads.LoadPopupRules();
  }
  // Reads the table directly. value() relies on the select succeeding.
  std::vector<Record> Rows() { return rig.database.Select("select * from 弹窗拦截").value(); }

  Rig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
};

// The list's commands and the editors they open, on the list's own rig: a real rule
// database in a temporary folder, the list read back from it after every change.
class PopupEditingTest : public ListEditingFixture<fakes::PopupListRig> {
 protected:
  // Points the mouse at a window and lets one tick of a drag pass.
  static void DragOnto(PopupEditorEvents& editor, fakes::FakeDesktop& d, WindowHandle window) {
    // The tick between press and release is where the capture reads the window under the pointer.
    // Pressing and releasing with no tick captures nothing.
    editor.OnIconPress(true);
    d.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
  }
};

// What crosses from one list to the other: an editor opened from the tray while the
// pop-up list's own editor runs; both lists over one database.
class RuleListsEditingTest : public ListEditingFixture<fakes::RuleListsRig> {};

// The tests of the main window's wiring around an editor: its timers keep running the
// passes, and its tray menu can end the program, while an editor's test waits. These need
// the whole App (its timer dispatch and its tray), so they stay on it.
class PopupEditingWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app's database must be connected to the temporary folder before any test touches rules.
    ASSERT_TRUE(app.Model().数据库连接1.ConnectDatabase(files.Path()));
    fakes::SetForceClose(app, desktop, false);
    desktop.view.visible = 0;  // an editor opens with the main window hidden
  }
  static void DragOnto(PopupEditorEvents& editor, fakes::FakeDesktop& d, WindowHandle window) {
    editor.OnIconPress(true);
    d.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
  }

  fakes::RuleDatabaseFolder files{"vantrel-popup-wiring-"};
  fakes::FakeDesktop desktop;
  // Declared after desktop, so the desktop's ports exist when the App is built from them.
  App app{desktop.Ports()};
};

// The editor alone on its rig, as the list and the tray open it in add mode.
class PopupEditorTest : public ::testing::Test {
 protected:
  PopupEditorTest() {
    rig.forceCloseOn = false;
    desktop.view.visible = 0;  // an editor opens with the main window hidden
  }
  // Runs whatever script the test put in popupScript. A null script means the editor is closed
  // untouched.
  void OpenToAdd() { rig.Run(desktop.editors.popupScript); }
  std::vector<Record> Rows() { return rig.db.Select("select * from 弹窗拦截").value(); }
  static void DragOnto(PopupEditorEvents& editor, fakes::FakeDesktop& d, WindowHandle window) {
    editor.OnIconPress(true);
    d.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
  }

  fakes::PopupEditorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
};

TEST(WindowPicker, TopAncestorWalksAtMostTenSteps) {
  fakes::FakeDesktop d;
  // A chain of thirteen windows: the root, then twelve children, each the child of the one before.
  std::vector<WindowHandle> chain = {d.windows.Add({})};
  for (int depth = 1; depth <= 12; ++depth) {
    FakeWindow child;
    child.child = true;
    child.parent = chain.back();
    chain.push_back(d.windows.Add(child));
  }
  // The walk stops after ten steps, so from depth twelve it reaches chain[2], not the root.
  EXPECT_EQ(TopAncestor(d.pointer, chain[12]), chain[2]) << "twelve deep: the tenth ancestor";
  // Five steps reach the root before the limit.
  EXPECT_EQ(TopAncestor(d.pointer, chain[5]), chain[0]);
  EXPECT_EQ(TopAncestor(d.pointer, chain[0]), chain[0]);
  // Handle 0 gives 0.
  EXPECT_EQ(TopAncestor(d.pointer, 0), 0u);
}

TEST(WindowPicker, OwnedPopupLeadsToItsOwner) {
  fakes::FakeDesktop d;
  const WindowHandle owner = d.windows.Add({0, 1, 1, "Main", "MainClass"});
  FakeWindow dialog{0, 1, 1, "Ad", "#32770"};
  dialog.parent = owner;  // an owned pop-up reports its owner as parent
  const WindowHandle popup = d.windows.Add(dialog);
  FakeWindow button{0, 1, 1, "OK", "Button"};
  button.child = true;
  button.parent = popup;
  const WindowHandle ok = d.windows.Add(button);
  // The walk goes from the button through the owned pop-up to its owner.
  EXPECT_EQ(TopAncestor(d.pointer, ok), owner);
}

TEST(WindowPicker, UnderTheCursorTheSmallestVisibleSiblingContainingThePointWins) {
  fakes::FakeDesktop d;
  const WindowHandle top = d.windows.Add({0, 1, 1, "Dialog", "#32770", {0, 0, 500, 400}});
  auto child = [&](WindowRect rect, bool visible, WindowHandle parent) {
    FakeWindow w{0, 1, 1, "", "Static", rect, visible};
    w.child = true;
    w.parent = parent;
    return d.windows.Add(w);
  };
  // With the cursor at (50,50), group, big and small contain the point. hidden is invisible, the
  // tiny window is group's child and the far one lies elsewhere, so the smallest visible sibling
  // containing the point is small.
  const WindowHandle group = child({10, 10, 300, 300}, true, top);
  const WindowHandle big = child({20, 20, 200, 200}, true, top);
  const WindowHandle hidden = child({40, 40, 60, 60}, false, top);
  const WindowHandle small = child({30, 30, 120, 120}, true, top);
  child({50, 50, 55, 55}, true, group);  // smaller, but another parent's child
  child({400, 300, 410, 310}, true, top);  // smaller, but elsewhere
  d.pointer.cursor = {50, 50};

  d.pointer.windowAtCursor = group;
  // Starting from group, the picker moves to the smaller sibling small.
  EXPECT_EQ(WindowUnderCursor(d.pointer, d.windows), small);
  d.pointer.windowAtCursor = small;
  EXPECT_EQ(WindowUnderCursor(d.pointer, d.windows), small) << "nothing smaller follows it";
  d.pointer.windowAtCursor = top;
  EXPECT_EQ(WindowUnderCursor(d.pointer, d.windows), top) << "a top-level window is taken as it is";
  d.pointer.windowAtCursor = 0;
  EXPECT_EQ(WindowUnderCursor(d.pointer, d.windows), 0u);
  (void)big;
  (void)hidden;
}

TEST_F(PopupEditorTest, CaptureFillsTheFieldsInBothModes) {
  // Rectangles are left, top, right, bottom, so the owner measures 400 x 300 and the button 80 x
  // 30.
  const WindowHandle owner = desktop.windows.Add({0, 1, 1, "广告 🎉", "AdHost", {10, 10, 410, 310}});
  FakeWindow button{0, 1, 1, "", "Button", {20, 20, 100, 50}};
  button.child = true;
  button.parent = owner;
  const WindowHandle child = desktop.windows.Add(button);
  desktop.processes.windowPaths[owner] = "\\??\\C:\\Ads\\host.exe";
  desktop.processes.windowPaths[child] = "C:\\Ads\\host.exe";
  desktop.icons.withIcon.insert("C:\\Ads\\host.exe");
  desktop.dialogs.answers = {false};
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    // A new editor captures by top ancestor by default, so dragging onto the button fills in the
    // owner.
    EXPECT_EQ(view.Field(PopupField::捕获方式), "祖句柄");
    DragOnto(editor, desktop, child);
    EXPECT_EQ(view.Field(PopupField::弹窗窗口句柄), std::to_string(owner));
    EXPECT_EQ(view.Field(PopupField::弹窗窗口标题), "广告 🎉");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口类名), "AdHost");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "400 x 300");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口路径), "C:\\Ads\\host.exe");
    EXPECT_EQ(view.icon, fakes::FakeIconPictures::PictureFor("C:\\Ads\\host.exe"));
    EXPECT_FALSE(view.capturing);

    editor.OnPicturePress(PopupPicture::鼠标捕获图片, true);
    EXPECT_EQ(view.Field(PopupField::捕获方式), "鼠标捕获");
    // The picture of the mode in use is shown false and the other true.
    EXPECT_FALSE(view.pictures[PopupPicture::鼠标捕获图片]);
    EXPECT_TRUE(view.pictures[PopupPicture::祖句柄图片]);
    DragOnto(editor, desktop, child);
    EXPECT_EQ(view.Field(PopupField::弹窗窗口句柄), std::to_string(child));
    // The button has no title, so the placeholder 未知窗口 is shown.
    EXPECT_EQ(view.Field(PopupField::弹窗窗口标题), "未知窗口");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "80 x 30");
  };
  OpenToAdd();
  EXPECT_EQ(desktop.editors.popupEditorRuns, 1);
}

TEST_F(PopupEditorTest, NothingUnderTheCursorGivesTheDefaults) {
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    DragOnto(editor, desktop, 0);
    EXPECT_EQ(view.Field(PopupField::弹窗窗口句柄), "0");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口标题), "未知窗口");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口类名), "");
    // With nothing captured the path field holds a single space and the size "0 x 0".
    EXPECT_EQ(view.Field(PopupField::弹窗窗口路径), " ");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "0 x 0");
    EXPECT_EQ(view.icon, WhiteSquareBmp32());
  };
  OpenToAdd();
  EXPECT_TRUE(desktop.dialogs.events.empty()) << "an empty class: nothing to store, nothing asked";
}

// A tick that runs inside an older tick's path query read the pointer later: its values
// stand, all of them, with none of the older tick's written after it.
TEST_F(PopupEditorTest, ATickInsideAnOlderTickLeavesAllFieldsToTheNewerOne) {
  // desk is under the pointer when the outer tick starts. The nested tick, run during that tick's
  // dispatch, sees ad.
  const WindowHandle desk = desktop.windows.Add({0, 2, 2, "", "Progman", {0, 0, 1280, 800}});
  const WindowHandle ad = desktop.windows.Add({0, 1, 1, "广告", "AdHost", {10, 10, 410, 310}});
  desktop.processes.windowPaths[desk] = "C:\\windows\\explorer.exe";
  desktop.processes.windowPaths[ad] = "C:\\Ads\\host.exe";
  desktop.dialogs.answers = {false};
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    editor.OnIconPress(true);
    desktop.pointer.windowAtCursor = desk;
    desktop.eventLoop.duringDispatch = [&] {
      desktop.pointer.windowAtCursor = ad;
      editor.OnTick();
    };
    editor.OnTick();
    editor.OnIconRelease();
    // Every field, handle through size, is ad's. None of desk's values were written after the
    // inner tick.
    EXPECT_EQ(view.Field(PopupField::弹窗窗口句柄), std::to_string(ad));
    EXPECT_EQ(view.Field(PopupField::弹窗窗口类名), "AdHost");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口标题), "广告");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口路径), "C:\\Ads\\host.exe");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "400 x 300");
  };
  OpenToAdd();
}

TEST_F(PopupEditorTest, PressAndReleaseBeforeATickOnlyResetsTheTestResult) {
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    view.SetField(PopupField::测试结果, "拦截成功");
    editor.OnIconPress(true);
    EXPECT_TRUE(view.capturing);
    editor.OnIconRelease();
    editor.OnTick();  // a late tick after the release polls nothing
    // The release reset the test result to 未测试, and no handle was captured.
    EXPECT_EQ(view.Field(PopupField::测试结果), "未测试");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口句柄), "");
  };
  OpenToAdd();
}

TEST_F(PopupEditorTest, AddStoresTheCapturedRuleAfterYes) {
  const WindowHandle ad = desktop.windows.Add({0, 1, 1, "", "AdWnd", {0, 0, 300, 200}});
  // The apostrophe in the path must come back unchanged from the database.
  desktop.processes.windowPaths[ad] = "C:\\Ads\\it's.exe";
  desktop.dialogs.answers = {true};
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView&) {
    DragOnto(editor, desktop, ad);
    editor.OnPicturePress(PopupPicture::隐藏窗口_图片, true);
    // The hide picture and then the any-size button, so the stored rule hides and has size "0 x
    // 0".
    editor.OnSizeButtonPress(true);
  };
  OpenToAdd();
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"ask:已获取到广告窗口数据，是否添加并拦截此广告？"});
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  // An empty window title is stored as the placeholder 未知窗口.
  EXPECT_EQ(rows[0].Get("窗口标题"), "未知窗口");
  EXPECT_EQ(rows[0].Get("窗口类名"), "AdWnd");
  EXPECT_EQ(rows[0].Get("窗口大小"), "0 x 0");
  EXPECT_EQ(rows[0].Get("拦截方式"), "隐藏");
  EXPECT_EQ(rows[0].Get("弹窗来源"), "C:\\Ads\\it's.exe");
  EXPECT_EQ(rig.reload.popupLoads, 1) << "the list is read again";
  // The editor opened with the main window hidden. After storing, the main window is shown again.
  EXPECT_EQ(desktop.view.visible, 1) << "the main window comes back";
}

TEST_F(PopupEditorTest, AddAnsweredNoOrWithoutCaptureStoresNothing) {
  // A null script closes the editor without a capture, and nothing is asked.
  desktop.editors.popupScript = nullptr;
  OpenToAdd();
  EXPECT_TRUE(desktop.dialogs.events.empty());

  const WindowHandle ad = desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
  desktop.dialogs.answers = {false};
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView&) { DragOnto(editor, desktop, ad); };
  OpenToAdd();
  // The capture leads to one add question. It is answered No, so the table stays empty.
  EXPECT_EQ(desktop.dialogs.events.size(), 1u);
  EXPECT_TRUE(Rows().empty());
}

struct ModifyCase {
  const char* name;
  std::function<void(PopupEditorEvents&, FakePopupEditorView&)> edit;
  bool asks;
};

TEST_F(PopupEditingTest, ModifyAsksOnlyWhenSomethingChanged) {
  const ModifyCase cases[] = {
      {"unchanged", [](PopupEditorEvents&, FakePopupEditorView&) {}, false},
      {"action switched", [](PopupEditorEvents& e, FakePopupEditorView&) { e.OnPicturePress(PopupPicture::关闭窗口_图片, true); }, true},
      {"size set to any", [](PopupEditorEvents& e, FakePopupEditorView&) { e.OnSizeButtonPress(true); }, true},
      {"test without capture writes the hint into the path",
       [](PopupEditorEvents& e, FakePopupEditorView& v) {
         e.OnTestPress(true);
         EXPECT_EQ(v.Field(PopupField::弹窗窗口路径), "请先获取广告窗口信息，再进行拦截测试");
       },
       true},
  };
  for (const ModifyCase& c : cases) {
    // Each case on a rig and a database of its own, holding the one rule.
    fakes::PopupListRig r("vantrel-popup-list-case-");
    fakes::FakeDesktop& d = r.desktop;
    // The rule hides, so the editor should open with the close picture offered and the hide
    // picture as the current choice.
    ASSERT_TRUE(ExecuteText(r.database, AddPopupRuleStatement({"Ad", "AdWnd", "400 x 300", "隐藏", "C:\\a.exe"})));
    r.reloads.LoadPopupRules();
    r.popupList.Select(0);
    d.dialogs.answers = {true};
    d.editors.popupScript = [&](PopupEditorEvents& e, FakePopupEditorView& v) {
      EXPECT_EQ(v.Field(PopupField::关闭隐藏), "隐藏") << c.name;
      EXPECT_TRUE(v.pictures[PopupPicture::关闭窗口_图片]) << c.name;
      EXPECT_FALSE(v.pictures[PopupPicture::隐藏窗口_图片]) << c.name;
      c.edit(e, v);
    };
    // A double-click opens the editor on the selected row, which is row 0.
    r.commands.OnDoubleClick();
    ASSERT_EQ(d.editors.popupEditorRuns, 1) << c.name;
    EXPECT_EQ(d.dialogs.events.size(), c.asks ? 1u : 0u) << c.name;
    const auto rows = r.database.Select("select * from 弹窗拦截").value();
    ASSERT_EQ(rows.size(), 1u);
    if (c.asks) {
      EXPECT_EQ(d.dialogs.events[0], "ask:弹窗广告数据已被改动，是否修改并保存？");
      // Size, action and source joined no longer equal the original "400 x 300隐藏C:\\a.exe": the
      // stored row changed.
      EXPECT_NE(rows[0].Get("窗口大小") + rows[0].Get("拦截方式") + rows[0].Get("弹窗来源"), "400 x 300隐藏C:\\a.exe")
          << c.name;
    }
  }
}

TEST_F(PopupEditingTest, TheMenusLastItemOpensTheSubscribedLists) {
  rig.commands.ShowMenu();
  ASSERT_EQ(desktop.menus.shown.size(), 1u);
  const std::vector<MenuItem>& items = desktop.menus.shown[0];
  EXPECT_EQ(items.back().text, "规则订阅…");
  EXPECT_TRUE(items.back().enabled) << "open without a selection or a rule";
  EXPECT_EQ(rig.popup.subscriptionWindow.openings, 0);
  // Choosing the last index picks 规则订阅…, and its window opens once.
  desktop.menus.choices = {static_cast<int>(items.size()) - 1};
  rig.commands.ShowMenu();
  EXPECT_EQ(rig.popup.subscriptionWindow.openings, 1);
}

TEST_F(PopupEditingTest, ChangeWithoutASelectedRowOpensNoEditor) {
  Store({"Ad", "AdWnd", "400 x 300", "关闭", ""});
  // Nothing is selected, so the double-click opens no editor.
  rig.commands.OnDoubleClick();
  desktop.menus.choices = {1};  // 修改规则: greyed, so the click dismisses the menu
  rig.commands.ShowMenu();
  // The change command run directly also does nothing without a selection.
  rig.commands.Run(PopupListCommand::kChange);
  EXPECT_EQ(desktop.editors.popupEditorRuns, 0) << "no rule to change: no empty editor";
  EXPECT_TRUE(desktop.dialogs.events.empty());
  ASSERT_EQ(desktop.menus.shown.size(), 1u);
  EXPECT_FALSE(desktop.menus.shown[0][1].enabled);
}

TEST_F(PopupEditingTest, AFailedChangeOpensTheEditorAgainWithWhatItHeld) {
  Store({"Ad", "AdWnd", "400 x 300", "关闭", ""});
  rig.popupList.Select(0);
  const WindowHandle ad = desktop.windows.Add({0, 1, 1, "Other", "OtherWnd"});
  desktop.dialogs.answers = {true};
  PopupRow reopenedWith;
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    // The second run records what the reopened editor holds and closes at once.
    if (desktop.editors.popupEditorRuns == 2) {
      reopenedWith = {view.Field(PopupField::弹窗窗口标题), view.Field(PopupField::弹窗窗口类名),
                      view.Field(PopupField::弹窗窗口大小), view.Field(PopupField::关闭隐藏),
                      view.Field(PopupField::弹窗窗口路径)};
      return;
    }
    EXPECT_EQ(view.Field(PopupField::弹窗窗口标题), "Ad");
    DragOnto(editor, desktop, ad);
    // The table is gone from under the editor: the change cannot be stored.
    ASSERT_TRUE(ExecuteText(rig.database, "alter table 弹窗拦截 rename to 旧表"));
  };
  desktop.menus.choices = {1};  // 修改规则
  rig.commands.ShowMenu();
  const std::string question = "ask:弹窗广告数据已被改动，是否修改并保存？";
  // Question, Yes, a failed update (beep and warning), then the reopened editor, closed holding
  // the change, asks the same question again.
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{question, "beep", "warning:修改数据失败", question}));
  EXPECT_EQ(desktop.editors.popupEditorRuns, 2) << "the failed change reopens the editor with what it held";
  EXPECT_EQ(reopenedWith.title, "Other");
  EXPECT_EQ(reopenedWith.className, "OtherWnd");
  // The action 关闭 was never changed, so the reopened editor shows it as loaded.
  EXPECT_EQ(reopenedWith.action, "关闭");
}

TEST_F(RuleListsEditingTest, AChangeIsSavedToItsOwnRuleWhateverWasOpenedFromTheTrayMeanwhile) {
  Store({"First", "AdWnd", "400 x 300", "关闭", ""});
  Store({"Second", "AdWnd", "400 x 300", "关闭", ""});
  // Row 1, "Second", is the one being changed, and the main window starts visible.
  rig.popupList.Select(1);
  desktop.view.visible = 1;
  desktop.dialogs.answers = {true};
  desktop.editors.popupScript = [&](PopupEditorEvents&, FakePopupEditorView& view) {
    // Only the first run acts. The editors opened from the tray run this script too and just
    // close.
    if (desktop.editors.popupEditorRuns != 1) return;  // the editors from the tray: closed at once
    rig.process.commands.AddFromTray();
    rig.popup.commands.AddFromTray();
    EXPECT_EQ(desktop.view.visible, 0) << "the tray's editors left the window hidden, as they found it";
    // The list is reloaded and row 0 selected while the editor is open. The change must still go
    // to the row it was opened on.
    rig.reloads.LoadPopupRules();  // a reload meanwhile, and another row selected
    rig.popupList.Select(0);
    view.SetField(PopupField::弹窗窗口标题, "Second, changed");
  };
  rig.popup.commands.OnDoubleClick();
  EXPECT_EQ(desktop.editors.popupEditorRuns, 2);
  EXPECT_EQ(desktop.editors.processEditorRuns, 1);
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"ask:弹窗广告数据已被改动，是否修改并保存？"});
  const std::vector<Record> rows = Rows();
  // Still two rows, with "Second" changed and "First" untouched, though row 0 was selected at save
  // time.
  ASSERT_EQ(rows.size(), 2u) << "changed, not added";
  EXPECT_EQ(rows[0].Get("窗口标题"), "First");
  EXPECT_EQ(rows[1].Get("窗口标题"), "Second, changed");
  EXPECT_EQ(desktop.view.visible, 1) << "the editor opened from the list shows the window again";
}

TEST_F(PopupEditingTest, FromTheTrayAHiddenMainWindowStaysHidden) {
  desktop.view.visible = 0;
  // The tray's add leaves the main window as it found it, hidden or shown.
  rig.commands.AddFromTray();
  EXPECT_EQ(desktop.view.visible, 0);
  desktop.view.visible = 1;
  rig.commands.AddFromTray();
  EXPECT_EQ(desktop.view.visible, 1);
}

TEST_F(PopupEditorTest, TestOnAStubbornWindowDependsOnForceClose) {
  struct Case {
    std::string flag;
    bool ignoresClose;
    std::vector<std::string> results;
  } cases[] = {
      {"假", true, {"拦截中", "拦截失败"}},
      {"真", true, {"拦截中", "强制关闭", "拦截成功"}},
      {"假", false, {"拦截中", "拦截成功"}},
  };
  for (const Case& c : cases) {
    fakes::PopupEditorRig r;
    fakes::FakeDesktop& d = r.desktop;
    // IsOn turns the stored flag text into the force-close switch.
    r.forceCloseOn = IsOn(c.flag);
    FakeWindow target{0, 1, 1, "Ad", "AdWnd"};
    target.ignoresClose = c.ignoresClose;
    const WindowHandle ad = d.windows.Add(target);
    std::vector<std::string> results;
    d.editors.popupScript = [&](PopupEditorEvents& e, FakePopupEditorView& v) {
      DragOnto(e, d, ad);
      // Each wait in the test records the result text shown at that moment, after the text the
      // test ends with.
      d.eventLoop.duringDispatch = [&] { results.push_back(v.Field(PopupField::测试结果)); };
      e.OnTestPress(true);
      results.push_back(v.Field(PopupField::测试结果));
    };
    r.Run(d.editors.popupScript);
    // The hook sees the text shown during the first wait; later waits show later texts.
    results.erase(std::unique(results.begin(), results.end()), results.end());
    // Force-close off on a window that ignores close fails. On, it is forced closed and succeeds.
    // A window that obeys close succeeds without force.
    EXPECT_EQ(results.back(), c.results.back()) << c.flag;
    EXPECT_EQ(results.front(), "拦截中") << c.flag;
    // A test neither logs nor counts: the editor is given no log and no counter.
  }
}

TEST_F(PopupEditingWiringTest, PassesRunDuringTheTestsWait) {
  fakes::SetForceClose(app, desktop, true);
  // A second rule, for the "Other ad" window, is in the app's model, so the monitor's pass has
  // something to intercept.
  AppendPopupRow(app.Model(), {"1", "Other ad", "OtherWnd", "0 x 0", "关闭", "", "", "1"});
  FakeWindow stubborn{0, 1, 1, "Ad", "AdWnd"};
  stubborn.ignoresClose = true;
  const WindowHandle ad = desktop.windows.Add(stubborn);
  const WindowHandle other = desktop.windows.Add({0, 1, 1, "Other ad", "OtherWnd"});
  desktop.editors.popupScript = [&](PopupEditorEvents& e, FakePopupEditorView& v) {
    DragOnto(e, desktop, ad);
    // The timer's handler runs during the test's wait, as the real event loop would dispatch it.
    desktop.eventLoop.duringDispatch = [&] { app.OnTimer(TimerId::弹窗拦截监控); };
    e.OnTestPress(true);
    EXPECT_EQ(v.Field(PopupField::测试结果), "拦截成功");
  };
  desktop.menus.choices = {0};  // 添加规则
  app.OnListRightClick(ListId::弹窗拦截列表);
  EXPECT_FALSE(desktop.windows.Exists(other)) << "intercepted while the test waited";
  // The one counted interception is the pass's.
  EXPECT_EQ(app.Interception().InterceptionCount(), 1u);
}

TEST_F(PopupEditingWiringTest, ExitFromTheTrayDuringTheTestsWaitEndsAtOnce) {
  fakes::SetForceClose(app, desktop, true);
  FakeWindow stubborn{0, 1, 1, "Ad", "AdWnd"};
  stubborn.ignoresClose = true;
  const WindowHandle ad = desktop.windows.Add(stubborn);
  desktop.trayIcon.present = true;
  desktop.editors.popupScript = [&](PopupEditorEvents& e, FakePopupEditorView&) {
    DragOnto(e, desktop, ad);
    // Item 12 of the tray menu is 退出Vantrel. The menu is opened during the test's wait.
    desktop.menus.choices = {12};  // 退出Vantrel, from the tray menu opened during the wait
    desktop.eventLoop.duringDispatch = [&] { app.OnTrayEvent(TrayEvent::RightClick); };
    e.OnTestPress(true);
  };
  desktop.menus.choices = {0};  // 添加规则
  // The fake reports the process ending by throwing ProcessEnded, which carries the exit out
  // through the editor and the list's menu.
  EXPECT_THROW(app.OnListRightClick(ListId::弹窗拦截列表), fakes::ProcessEnded);
  EXPECT_TRUE(desktop.self.exited);
  EXPECT_FALSE(desktop.trayIcon.present);
  // Only the test's ordinary close reached the window. The force-close that would follow never
  // ran.
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"close " + std::to_string(ad)})
      << "nothing of the test ran after the exit: no force-close";
  // One wait started and the exit ended it. No later wait ran.
  EXPECT_EQ(desktop.eventLoop.waited.size(), 1u) << "the wait did not run on";
}

TEST_F(PopupEditorTest, HideTestReportsSuccessOnAVisibleWindow) {
  const WindowHandle ad = desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
  desktop.editors.popupScript = [&](PopupEditorEvents& e, FakePopupEditorView& v) {
    DragOnto(e, desktop, ad);
    e.OnPicturePress(PopupPicture::隐藏窗口_图片, true);
    e.OnTestPress(true);
    EXPECT_EQ(v.Field(PopupField::测试结果), "隐藏成功");
  };
  OpenToAdd();
  // The hide test leaves the captured window hidden.
  EXPECT_FALSE(desktop.windows.IsVisible(ad));
}

TEST_F(PopupEditorTest, HintsOnRightPresses) {
  desktop.editors.popupScript = [&](PopupEditorEvents& e, FakePopupEditorView& v) {
    e.OnIconPress(false);
    e.OnPicturePress(PopupPicture::鼠标捕获图片, false);
    e.OnSizeButtonPress(false);
    e.OnTestPress(false);
    // A right press on any of the four controls only shows a hint. The capture mode stays as it
    // was.
    EXPECT_EQ(v.Field(PopupField::捕获方式), "祖句柄") << "a right press changes nothing";
  };
  OpenToAdd();
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"message:获取信息：鼠标左键单击不放，拖拽至需要拦截的窗口处，获取相关信息",
                                      "message:修改捕获句柄的方式，当前方式：取当前捕获到的窗口的祖句柄",
                                      "message:修改获取到的窗口大小为 0 ",
                                      "message:拦截测试：建议在获取窗口信息后，点击此按钮 进行 拦截测试 "}));
}

TEST_F(PopupEditingTest, DeleteWithoutSelectionBeepsAndFails) {
  Store({"Ad", "AdWnd", "0 x 0", "关闭", ""});
  rig.commands.DeleteRule();
  // Deleting with nothing selected beeps and warns, and the row stays.
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"beep", "warning:删除数据失败"}));
  EXPECT_EQ(Rows().size(), 1u);
  rig.popupList.Select(0);
  rig.commands.DeleteRule();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(rig.popupList.RowCount(), 0u);
}

TEST_F(PopupEditingTest, ClearAsksAndDeletesEveryListedRuleOnYes) {
  Store({"A", "W", "0 x 0", "关闭", ""});
  Store({"B", "W", "0 x 0", "关闭", ""});
  Store({"C", "W", "0 x 0", "关闭", ""});
  // The first clear is answered No and the second Yes. Each question comes after a beep.
  desktop.dialogs.answers = {false, true};
  const int loadsBefore = rig.reloads.popupLoads;
  rig.commands.ClearRules();
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(rig.reloads.popupLoads, loadsBefore) << "answered No: the list is not read again";
  rig.commands.ClearRules();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"beep", "ask:是否删除全部数据，请确认当前操作", "beep",
                                                              "ask:是否删除全部数据，请确认当前操作"}));
  // The status panel's 弹窗规则 pane is drawn from the list by the main window at the
  // reload's refresh: the list is read again and shows no rule then.
  EXPECT_EQ(rig.reloads.popupLoads, loadsBefore + 1);
  ASSERT_FALSE(rig.listsStatus.shown.empty());
  EXPECT_EQ(rig.listsStatus.shown.back().popupRows, 0u);
}

TEST_F(PopupEditingTest, LocateLogsEvenAMissingPath) {
  Store({"Ad", "W", "0 x 0", "关闭", "C:\\gone\\missing.exe"});
  rig.popupList.Select(0);
  rig.commands.LocateSource();
  // The log line carries the fake clock's time and the action, even for a file that no longer
  // exists.
  EXPECT_EQ(rig.log.text, "\r\n\r\n 2018-01-08 09:05:03     弹窗拦截定位文件 C:\\gone\\missing.exe");
  // Select(-1) leaves no row selected, so the locate logs an empty path.
  rig.popupList.Select(-1);
  rig.commands.LocateSource();
  EXPECT_TRUE(rig.log.text.ends_with("09:05:03     弹窗拦截定位文件 ")) << "an empty path still logs";
  EXPECT_TRUE(desktop.shell.revealed.empty()) << "nothing to open for a missing file";
}

TEST_F(PopupEditingTest, MenuItemsInOrderAndStartStop) {
  Store({"Ad", "AdWnd", "0 x 0", "关闭", ""});
  // Menu indices count separators: 7 is 开始拦截 and 8 is 停止拦截.
  desktop.menus.choices = {7, 8};
  rig.commands.ShowMenu();
  // Starting sets the monitor timer to a 2000 ms period. Stopping sets it to 0.
  EXPECT_EQ(desktop.timers.Period(TimerId::弹窗拦截监控), 2000);
  rig.commands.ShowMenu();
  EXPECT_EQ(desktop.timers.Period(TimerId::弹窗拦截监控), 0);
  std::vector<std::string> texts;
  for (const MenuItem& item : desktop.menus.shown[0]) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"添加规则", "修改规则", "删除规则", "清空规则", "", "定位文件", "",
                                             "开始拦截", "停止拦截", "恢复此规则隐藏的窗口", "", "导出规则…",
                                             "导入规则…", "", "规则订阅…"}));
}

// Which items of the list's menu can be chosen: those that act on a rule need a selected
// row, the switches a rule to enforce, and the restore item a hide rule with a window of
// its own hidden now.
TEST_F(PopupEditingTest, MenuGreysWhatWouldDoNothing) {
  const std::vector<std::string> always = {"添加规则", "清空规则", "导出规则…", "导入规则…", "规则订阅…"};
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::vector<std::string> enabled;  // besides `always`
  };
  // This window matches the hide rule "Ad", not the close rule "Close ad", so only the hide rule
  // can hide it.
  const WindowHandle ad = desktop.windows.Add({0, 1, 1, "Ad", "AdWnd"});
  const std::vector<std::string> ruleItems = {"修改规则", "删除规则", "定位文件", "开始拦截", "停止拦截"};
  // The cases run in order and each builds on the state the previous one left: stored rules,
  // selection and hidden windows.
  const Case cases[] = {
      {"an empty list", [] {}, {}},
      {"rules, none selected",
       [&] {
         Store({"Close ad", "AdWnd", "0 x 0", "关闭", ""});
         Store({"Ad", "AdWnd", "0 x 0", "隐藏", ""});
       },
       {"开始拦截", "停止拦截"}},
      {"a close rule selected", [&] { rig.popupList.Select(0); }, ruleItems},
      {"a hide rule with nothing hidden", [&] { rig.popupList.Select(1); }, ruleItems},
      {"the hide rule after its pass hid a window",
       [&] {
         // Row 1 is still selected. The pass hides the window, so the restore item becomes
         // choosable.
         rig.monitor.RunInterceptionPass();
         ASSERT_FALSE(desktop.windows.IsVisible(ad));
       },
       {"修改规则", "删除规则", "定位文件", "开始拦截", "停止拦截", "恢复此规则隐藏的窗口"}},
      {"the close rule meanwhile", [&] { rig.popupList.Select(0); }, ruleItems},
      {"the hide rule once its window is given back",
       [&] {
         rig.popupList.Select(1);
         // Restoring gives the window back, after which the hide rule has nothing hidden.
         rig.commands.Run(PopupListCommand::kRestoreHidden);
         ASSERT_TRUE(desktop.windows.IsVisible(ad));
       },
       ruleItems},
  };
  for (const Case& c : cases) {
    c.arrange();
    desktop.menus.shown.clear();
    rig.commands.ShowMenu();
    ASSERT_EQ(desktop.menus.shown.size(), 1u) << c.name;
    std::vector<std::string> enabled;
    for (const MenuItem& item : desktop.menus.shown[0])
      if (!item.text.empty() && item.enabled) enabled.push_back(item.text);
    std::vector<std::string> expected = always;
    expected.insert(expected.end(), c.enabled.begin(), c.enabled.end());
    // Both lists are sorted because only which items are enabled is checked, not their order.
    std::sort(enabled.begin(), enabled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(enabled, expected) << c.name;
  }
}

}  // namespace
}  // namespace vantrel
