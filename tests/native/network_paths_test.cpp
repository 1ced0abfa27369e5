/*
 * Checks that paths pointing at network shares, mapped drives, removable or optical drives, device
 * namespaces or reserved device names are never opened just to show a rule. For such paths the
 * list reads no file description, no shell icon is fetched, and locating the file asks the user
 * first. ClassifyPath and MayOpenToShow judge a path by its text alone. The list tests store rules
 * with SQL statements in the rig's real database, reload the list, and then compare what the fake
 * desktop recorded: versions read, icon queries, dialog events and shell reveals. Paths that no
 * system call should take are logged and never handed on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/rule_files.h"
#include "app/texts.h"
#include "fakes/fake_desktop.h"
#include "fakes/list_rigs.h"
#include "platform/bmp_image.h"
#include "platform/path_kinds.h"
#include "popup/popup_list_commands.h"
#include "popup/popup_rule_editor.h"
#include "process/process_lists.h"
#include "process/process_rule_editor.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {


// A reserved device name as the last part: Windows opens the port, the printer or the
// console, whatever folder is written before it.
const std::vector<std::string> kDeviceNamePaths = {
    "C:\\x\\COM1", "LPT1.exe", "CON", "AUX.exe", "D:\\ads\\nul.txt", "C:\\x\\com9 . .", "C:prn",
    "C:\\x\\Lpt0.log", "C:\\x\\COM\u00B9", "E:\\x\\con:",
};

// Built in a function so the reserved device names, defined above, can be put in front of the
// network and device-namespace forms. Within one source file globals are initialised in order of
// definition, so kDeviceNamePaths is already filled when this runs.
std::vector<std::string> FarPaths() {
  std::vector<std::string> paths = {
      "\\\\somehost\\share\\ad.exe",    "//somehost/share/ad.exe",     "\\\\?\\UNC\\somehost\\share\\ad.exe",
      "\\??\\UNC\\somehost\\share\\ad.exe", "\\\\.\\PhysicalDrive0",  "\\\\?\\GLOBALROOT\\Device\\ad.exe",
      "N:\\ads\\ad.exe",                "file://somehost/share/ad.exe",
  };
  // The ten device-name paths take the first rows, so a row index in the tests that walk kFarPaths
  // lines up with this order.
  paths.insert(paths.begin(), kDeviceNamePaths.begin(), kDeviceNamePaths.end());
  return paths;
}

// Paths a rule may hold that must never be opened just to show it; N: is a mapped share.
const std::vector<std::string> kFarPaths = FarPaths();

// The paths above that are device paths rather than network ones: their question says so.
bool IsDevicePath(const std::string& path) {
  return path.starts_with("\\\\.\\") || path.starts_with("\\\\?\\GLOBALROOT") ||
         std::find(kDeviceNamePaths.begin(), kDeviceNamePaths.end(), path) != kDeviceNamePaths.end();
}

// A list's commands on their own rig, over a real rule database in a temporary folder; N:
// is a mapped share.
template <typename Rig>
class FarPathTest : public ::testing::Test {
 protected:
  // Each test starts with N: reported as a network drive, so "N:\\..." paths count as far, and
  // with the main window hidden.
  FarPathTest() {
    desktop.files.networkDrives = {'N'};
    desktop.view.visible = 0;
  }

  void StorePopup(const std::string& source) {
    // Only the source path varies. Title, class, size "0 x 0" and the close action stay fixed, so
    // every stored rule is otherwise alike.
    ASSERT_TRUE(ExecuteText(rig.database, AddPopupRuleStatement({"Ad", "W", "0 x 0", "关闭", source})));
  }
  void StoreProcess(const std::string& path) {
    ASSERT_TRUE(ExecuteText(rig.database, AddProcessRuleStatement({"窗口", "main.exe", "", path})));
  }
  // Keeps only the questions, each without its four-character "ask:" prefix. Beeps, warnings and
  // messages in the same event list are passed over.
  std::vector<std::string> Asked() const {
    std::vector<std::string> asked;
    for (const std::string& event : desktop.dialogs.events)
      if (event.starts_with("ask:")) asked.push_back(event.substr(4));
    return asked;
  }
  static std::string Question(const std::string& path) {
    // The expected question is the kind's prefix, then the path as stored, then the closing text.
    return (IsDevicePath(path) ? text::kAskOpenDevicePath : text::kAskOpenNetworkPath) + path + text::kAskOpenEnd;
  }

  Rig rig;
  // Declared after rig, so the reference binds to a desktop that is already constructed.
  fakes::FakeDesktop& desktop = rig.desktop;
};

using PopupListNetworkPathTest = FarPathTest<fakes::PopupListRig>;
using ProcessListNetworkPathTest = FarPathTest<fakes::ProcessListsRig>;
// Both lists' editors, one after the other.
using RuleListsNetworkPathTest = FarPathTest<fakes::RuleListsRig>;

struct DeviceNameCase {
  const char* path;
  PathKind kind;
};

// The cases pin the edge rules: a digit 0 to 9 or superscript one to three after COM or LPT
// counts. So do CON, PRN, AUX and NUL in any case, with any extension, trailing dots, blanks or a
// colon. A network path stays network even when it ends in CON.
TEST(PathKinds, AReservedDeviceNameAsTheLastPartIsADevicePath) {
  const DeviceNameCase cases[] = {
      {"CON", PathKind::kDevice},
      {"con", PathKind::kDevice},
      {"PRN", PathKind::kDevice},
      {"Aux", PathKind::kDevice},
      {"nUl", PathKind::kDevice},
      {"C:\\x\\COM1", PathKind::kDevice},
      {"C:\\x\\COM0", PathKind::kDevice},
      {"C:/x/com9", PathKind::kDevice},
      {"LPT1.exe", PathKind::kDevice},
      {"C:\\x\\lpt0.tar.gz", PathKind::kDevice},
      {"AUX.exe", PathKind::kDevice},
      {"C:\\x\\NUL.", PathKind::kDevice},             // trailing dots and blanks dropped
      {"C:\\x\\NUL . .", PathKind::kDevice},
      {"C:\\x\\nul .txt", PathKind::kDevice},         // blanks before the extension too
      {"C:\\x\\CON:", PathKind::kDevice},
      {"C:COM1", PathKind::kDevice},                    // relative to the drive's folder
      {"\\Tools\\prn.log", PathKind::kDevice},
      {"  CON", PathKind::kDevice},                     // leading blanks of the path passed over
      {"C:\\x\\COM\u00B9", PathKind::kDevice},          // superscript one, two and three
      {"C:\\x\\lpt\u00B2.txt", PathKind::kDevice},
      {"C:\\x\\COM\u00B3", PathKind::kDevice},
      {"C:\\x\\COM\u2074", PathKind::kLocal},           // a superscript four is no port
      {"C:\\x\\COM10", PathKind::kLocal},
      {"C:\\x\\COM", PathKind::kLocal},
      {"C:\\x\\LPT", PathKind::kLocal},
      {"C:\\x\\CONSOLE.exe", PathKind::kLocal},
      {"C:\\x\\ACON.exe", PathKind::kLocal},
      {"C:\\x\\ CON", PathKind::kLocal},               // a leading blank is part of the name
      {"C:\\x\\con.d\\a.exe", PathKind::kLocal},       // only the last part counts
      {"C:\\CON\\", PathKind::kLocal},
      {"C:\\x\\COMA", PathKind::kLocal},
      {"\\\\?\\C:\\x\\COM1", PathKind::kLocal},        // the long-path form is taken literally
      {"\\\\.\\COM1", PathKind::kDevice},
      {"\\\\somehost\\share\\CON", PathKind::kNetwork},
  };
  // MayOpenToShow is called with no drive kinds, so only the text decides. It must allow exactly
  // the paths classified local.
  for (const DeviceNameCase& c : cases) {
    EXPECT_EQ(ClassifyPath(c.path), c.kind) << c.path;
    EXPECT_EQ(MayOpenToShow(c.path, nullptr), c.kind == PathKind::kLocal) << c.path;
  }
}

TEST_F(PopupListNetworkPathTest, TheListReadsNoDescriptionFromARemovableOrOpticalDrive) {
  // D: is fixed, E: removable and F: optical. All three look local by their text, so only the
  // drive kind can keep E: and F: from being read.
  desktop.files.driveKinds = {{'D', DriveKind::kFixed}, {'E', DriveKind::kRemovable}, {'F', DriveKind::kOptical}};
  for (const char* path : {"D:\\Ads\\ad.exe", "E:\\ad.exe", "F:\\setup.exe"}) {
    StorePopup(path);
    desktop.versions.SetFileDescription(path, "描述");
  }
  rig.reloads.LoadPopupRules();
  // The version reads the fake recorded show that only the fixed drive's file was asked for its
  // description.
  EXPECT_EQ(desktop.versions.Asked(), std::vector<std::string>{"D:\\Ads\\ad.exe"});
  EXPECT_TRUE(MayOpenToShow("E:\\ad.exe", nullptr)) << "without the drives' kinds, by the text alone";
}

// Row 0 is the local file, then the far paths in kFarPaths order, then the path with a tab. Every
// far path is given a description in the fake, so an empty cell proves it was never read.
TEST_F(PopupListNetworkPathTest, TheListReadsDescriptionsOfLocalFilesOnly) {
  StorePopup("C:\\Ads\\ad.exe");
  for (const std::string& path : kFarPaths) StorePopup(path);
  StorePopup("C:\\Ads\\a\tb.exe");  // a control character: no system call takes it
  for (const std::string& path : kFarPaths) desktop.versions.SetFileDescription(path, "远程描述");
  desktop.versions.SetFileDescription("C:\\Ads\\ad.exe", "广告程序");
  rig.reloads.LoadPopupRules();
  EXPECT_EQ(desktop.versions.Asked(), std::vector<std::string>{"C:\\Ads\\ad.exe"});
  const TableModel& list = rig.popupList;
  // One local rule, every far path and the control-character path: kFarPaths.size() + 2 rows.
  ASSERT_EQ(list.RowCount(), kFarPaths.size() + 2);
  EXPECT_EQ(list.Cell(0, 5), "广告程序");
  for (std::size_t row = 1; row < list.RowCount(); ++row) {
    // Column 5 holds the description and column 6 the path. Every row after the first must have an
    // empty description but a path.
    EXPECT_EQ(list.Cell(row, 5), "") << row;
    EXPECT_FALSE(list.Cell(row, 6).empty()) << "the path itself is still shown";
  }
}

TEST(NetworkPath, IconsOfFarPathsAreTheWhiteSquareWithoutAskingTheShell) {
  fakes::FakeDesktop desktop;
  desktop.files.networkDrives = {'N'};
  for (const std::string& path : kFarPaths) {
    // Each far path is given an icon, so getting the white square back shows that the shell was
    // not asked rather than that it had nothing.
    desktop.icons.withIcon.insert(path);
    EXPECT_EQ(RuleFileIcon(desktop.files, desktop.icons, path), WhiteSquareBmp32()) << path;
  }
  // icons.paths records every shell icon query. It is still empty after all the far paths.
  EXPECT_TRUE(desktop.icons.paths.empty());
  desktop.icons.withIcon.insert("C:\\Ads\\ad.exe");
  EXPECT_EQ(RuleFileIcon(desktop.files, desktop.icons, "C:\\Ads\\ad.exe"), fakes::FakeIconPictures::PictureFor("C:\\Ads\\ad.exe"));
  // The local path is the one shell query made, and its own picture is returned.
  EXPECT_EQ(desktop.icons.paths, std::vector<std::string>{"C:\\Ads\\ad.exe"});
}

TEST_F(RuleListsNetworkPathTest, BothEditorsCaptureAWindowRunFromAShareWithoutTouchingIt) {
  const std::string share = "\\\\somehost\\share\\ad.exe";
  // The process runs from a UNC path, and its window reports that path, so both editors capture a
  // far path.
  const std::uint32_t id = desktop.processes.Start("ad.exe", share);
  const WindowHandle window = desktop.windows.Add({0, id, 1, "广告", "AdHost", {0, 0, 300, 200}});
  desktop.processes.windowPaths[window] = share;
  desktop.icons.withIcon.insert(share);
  desktop.editors.popupScript = [&](PopupEditorEvents& editor, fakes::FakePopupEditorView& view) {
    editor.OnIconPress(true);
    desktop.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
    EXPECT_EQ(view.Field(PopupField::弹窗窗口路径), share);
    EXPECT_EQ(view.icon, WhiteSquareBmp32());
  };
  desktop.editors.processScript = [&](ProcessEditorEvents& editor, fakes::FakeProcessEditorView& view) {
    editor.OnIconPress();
    desktop.pointer.windowAtCursor = window;
    editor.OnTick();
    editor.OnIconRelease();
    EXPECT_EQ(view.Field(ProcessField::进程窗口路径), share);
    EXPECT_EQ(view.icon, WhiteSquareBmp32());
  };
  // Nothing is kept: No to adding the pop-up rule, Yes to giving up the capture that has
  // no rule text.
  desktop.dialogs.answers = {false, true};
  rig.popup.commands.OpenEditor(EditorMode::kAdd);
  rig.process.commands.OpenEditor(EditorMode::kAdd);
  EXPECT_EQ(desktop.editors.popupEditorRuns, 1);
  EXPECT_EQ(desktop.editors.processEditorRuns, 1);
  // Neither editor asked the shell for an icon, though the fake holds one for the share path.
  EXPECT_TRUE(desktop.icons.paths.empty());
}

TEST_F(PopupListNetworkPathTest, LocatingAFarFileAsksFirstAndOpensOnlyOnYes) {
  for (const std::string& path : kFarPaths) StorePopup(path);
  rig.reloads.LoadPopupRules();
  // The first pass answers No to every row and the second Yes. Events and shell reveals are
  // cleared between passes so each is judged alone.
  for (const bool yes : {false, true}) {
    desktop.dialogs.events.clear();
    desktop.shell.asked.clear();
    for (std::size_t row = 0; row < kFarPaths.size(); ++row) {
      // One answer is queued per row, just before its locate. Any row that asked nothing would
      // shift the answers of the rows after it.
      desktop.dialogs.answers.push_back(yes);
      rig.popupList.Select(static_cast<int>(row));
      rig.commands.LocateSource();
    }
    std::vector<std::string> questions;
    for (const std::string& path : kFarPaths) questions.push_back(Question(path));
    EXPECT_EQ(Asked(), questions);
    // The shell is only asked to open the paths after Yes. After No nothing reaches it.
    EXPECT_EQ(desktop.shell.asked, yes ? kFarPaths : std::vector<std::string>{}) << yes;
  }
  EXPECT_TRUE(rig.log.text.ends_with("     弹窗拦截定位文件 file://somehost/share/ad.exe")) << "logged as before";
}

TEST_F(ProcessListNetworkPathTest, TheProcessListsAskAsWellAndALocalFileIsOpenedWithoutAQuestion) {
  StoreProcess("\\\\somehost\\share\\main.exe");
  StoreProcess("C:\\Apps\\main.exe");
  rig.reloads.LoadProcessRules();
  // Only one answer is queued: the local rule that follows must open without a question.
  desktop.dialogs.answers = {false};
  rig.processList.Select(0);
  rig.commands.LocateRuleFile();
  rig.processList.Select(1);
  rig.commands.LocateRuleFile();
  EXPECT_EQ(Asked(), std::vector<std::string>{Question("\\\\somehost\\share\\main.exe")});
  EXPECT_EQ(desktop.shell.asked, std::vector<std::string>{"C:\\Apps\\main.exe"});

  // A leftover child running from a mapped share.
  desktop.processes.Start("child.exe", "N:\\tools\\child.exe");
  // Both the stored rule and the list's cell now name child.exe, so the residual pass finds the
  // running child and lists it.
  SetProcessRuleText(rig.processRules, 1, "助手：child.exe");
  rig.processList.SetCell(1, kRuleTextColumn, "助手：child.exe");
  rig.monitor.RunResidualPass();  // the monitor's timer
  rig.residual.Select(0);
  desktop.dialogs.answers = {true};
  rig.commands.LocateResidualFile();
  // The mapped share N: gets the network question before the residual file is opened.
  EXPECT_EQ(Asked().back(), Question("N:\\tools\\child.exe"));
  EXPECT_EQ(desktop.shell.asked.back(), "N:\\tools\\child.exe");
}

TEST_F(ProcessListNetworkPathTest, APathNoSystemCallShouldTakeIsLoggedAndNeverHandedOn) {
  // "C:\\" plus 300 x's plus ".exe" is longer than the classic path limit. RevealRuleFile is
  // called on it directly below.
  const std::string tooLong = "C:\\" + std::string(300, 'x') + ".exe";
  // The \x01 control character makes this stored path one that no call should take.
  StoreProcess("C:\\Apps\\a\x01.exe");
  rig.reloads.LoadProcessRules();
  rig.processList.Select(0);
  rig.commands.LocateRuleFile();
  EXPECT_FALSE(RevealRuleFile({desktop.files, desktop.dialogs, desktop.shell, rig.log}, tooLong));
  EXPECT_TRUE(desktop.shell.asked.empty());
  EXPECT_TRUE(Asked().empty());
  // The log shows the long path cut short: "C:\\" and 61 x's, then an ellipsis.
  EXPECT_TRUE(rig.log.text.ends_with(std::string(text::kLogPathIgnored) + "C:\\" + std::string(61, 'x') + "…"));
  // The control character is logged as "?".
  EXPECT_NE(rig.log.text.find(std::string(text::kLogPathIgnored) + "C:\\Apps\\a?.exe"), std::string::npos);
  // No locate entry is logged for either path.
  EXPECT_EQ(rig.log.text.find("进程监控定位文件"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
