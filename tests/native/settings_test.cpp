/*
 * Tests the settings logic, which reads on/off flags from a settings file into check boxes, starts
 * or stops the monitors, writes a flag back on each click, sets or takes down the hold-back hook,
 * relaunches with rights for strong interception, and edits autostart run keys. Each case builds a
 * fakes::SettingsRig whose FakeDesktop records files, box states, dialogs, hook requests,
 * relaunches and run-key values, and then checks what was recorded. Start-up is LoadAndApply
 * followed by StartHoldBack. Clicks go through Click, which sets the box's state before
 * OnBoxClicked reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "fakes/rule_fixtures.h"

#include "app/settings.h"
#include "app/texts.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"

namespace vantrel {

using namespace fixtures;
namespace {

// Every helper and every case stores and reads flags in the fake file store under this exact path,
// which has non-ASCII folder names.
constexpr const char* kFile = "C:\\Users\\u\\AppData\\Local\\软件配置\\Vantrel\\配置文本.ini";

// Gives each test a fresh rig, with helpers that poke the fake file and the fake view directly.
class SettingsTest : public ::testing::Test {
 protected:
  // Writes straight into the fake file so that a later LoadAndApply reads the value, just as it
  // would read a file saved on disk.
  void SetFlag(const char* key, const char* value) { desktop.settingsFile.files[kFile][key] = value; }
  // Uses operator[], so asking for a key that was never written inserts it with an empty value
  // rather than failing.
  std::string Flag(const char* key) { return desktop.settingsFile.files[kFile][key]; }
  bool Checked(CheckBoxId box) { return desktop.view.IsChecked(box); }
  // Mirrors the real order: the box has already changed state when the click event arrives, so
  // OnBoxClicked must find the new state in the view.
  void Click(CheckBoxId box, bool nowChecked) {
    desktop.view.SetChecked(box, nowChecked);  // the box toggles itself before the click event
    rig.settings.OnBoxClicked(box);
  }
  // Lists the monitors' start and stop calls in the order they were made.
  const std::vector<std::string>& Switched() const { return rig.switches.calls; }

  fakes::SettingsRig rig;
  // Must stay declared after rig, because members initialise in declaration order and this binds
  // into rig.
  fakes::FakeDesktop& desktop = rig.desktop;
};

// Only the exact text "假" reads as off, so "假 " with a trailing space, "否", "0", "false" and an
// empty value all read as on.
TEST_F(SettingsTest, ReadingRuleEveryTextButFalseIsOn) {
  for (const char* value : {"真", "否", "0", "", "false", "假 "}) {
    EXPECT_TRUE(IsOn(value)) << value;
  }
  EXPECT_FALSE(IsOn("假"));
}

// With no file at all, every file flag counts as on, while the autostart box is read from the run
// key and not from the file.
TEST_F(SettingsTest, MissingFileTicksEveryBoxAndStartsInterception) {
  rig.settings.LoadAndApply();
  EXPECT_TRUE(Checked(CheckBoxId::是否到托盘));
  EXPECT_TRUE(Checked(CheckBoxId::弹窗拦截_选择框));
  EXPECT_TRUE(Checked(CheckBoxId::进程终结_选择框));
  EXPECT_TRUE(Checked(CheckBoxId::强力拦截_选择框));
  EXPECT_TRUE(Checked(CheckBoxId::强制关闭_选择框));
  EXPECT_FALSE(Checked(CheckBoxId::是否自启)) << "follows the registry, which has no value";
  // Interception is switched before process monitoring, and each is switched once.
  EXPECT_EQ(Switched(), (std::vector<std::string>{"StartInterception", "StartProcessMonitoring"}));
  EXPECT_TRUE(rig.settings.Flags().强制关闭) << "a missing value counts as on";
}

TEST_F(SettingsTest, AllOffTicksNothingAndStopsInterception) {
  for (const char* key : {"托盘事件", "弹窗拦截", "进程终结", "强力拦截", "强制关闭"}) SetFlag(key, "假");
  // A run-key value is present, so the one ticked box expected below must come from autostart; the
  // hook flag is absent, which counts as off.
  desktop.autostart.value = "\"C:\\V.exe\"-kqx";
  rig.settings.LoadAndApply();
  EXPECT_EQ(desktop.view.checks, (std::array<bool, 7>{true, false, false, false, false, false, false}));
  EXPECT_EQ(Switched(), (std::vector<std::string>{"StopInterception", "StopProcessMonitoring"}));
  EXPECT_TRUE(rig.log.text.empty()) << "the monitors tell their own switches";
}

// Only the key set to exactly "假" clears its box; the other odd values tick theirs.
TEST_F(SettingsTest, OddValuesCountAsOn) {
  SetFlag("托盘事件", "否");
  SetFlag("弹窗拦截", "0");
  SetFlag("强制关闭", "");
  SetFlag("强力拦截", "假");
  rig.settings.LoadAndApply();
  EXPECT_TRUE(Checked(CheckBoxId::是否到托盘));
  EXPECT_TRUE(Checked(CheckBoxId::弹窗拦截_选择框));
  EXPECT_TRUE(Checked(CheckBoxId::强制关闭_选择框));
  EXPECT_FALSE(Checked(CheckBoxId::强力拦截_选择框));
  EXPECT_TRUE(rig.settings.Flags().托盘事件) << "any text but 假 counts as on";
}

// A click updates the file and the in-memory flags but neither starts nor stops a monitor, logs,
// nor shows a dialog.
TEST_F(SettingsTest, ClicksWriteTheFlagAndDoNothingElse) {
  rig.settings.LoadAndApply();
  const std::vector<std::string> switchedBefore = Switched();
  Click(CheckBoxId::弹窗拦截_选择框, false);
  Click(CheckBoxId::进程终结_选择框, false);
  Click(CheckBoxId::是否到托盘, false);
  Click(CheckBoxId::强制关闭_选择框, true);
  EXPECT_EQ(Flag("弹窗拦截"), "假");
  EXPECT_EQ(Flag("进程终结"), "假");
  EXPECT_EQ(Flag("托盘事件"), "假");
  EXPECT_EQ(Flag("强制关闭"), "真");
  EXPECT_FALSE(rig.settings.Flags().弹窗拦截);
  EXPECT_EQ(Switched(), switchedBefore) << "the monitors keep running";
  EXPECT_TRUE(rig.log.text.empty());
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

// The hook runs code inside other programs: only "真" turns it on, nothing else does, and it
// is set at the end of start-up, not while the settings are read.
TEST_F(SettingsTest, TheHookIsOnOnlyForTrueAndIsSetWhenStartUpAsks) {
  // Unlike the other flags, a missing hook value counts as off, and "真 " with a trailing space is
  // off too, so the match is exact.
  const struct {
    std::optional<const char*> value;
    bool on;
  } cases[] = {{std::nullopt, false}, {"真", true}, {"假", false}, {"", false}, {"0", false}, {"真 ", false}};
  for (const auto& c : cases) {
    fakes::SettingsRig r;
    if (c.value) r.desktop.settingsFile.files[kFile]["预先拦截"] = *c.value;
    r.settings.LoadAndApply();
    const std::string value = c.value ? *c.value : "(missing)";
    EXPECT_EQ(r.desktop.view.IsChecked(CheckBoxId::预先拦截_选择框), c.on) << value;
    // LoadAndApply only ticks the box; the hook request waits for StartHoldBack.
    EXPECT_TRUE(r.desktop.holdBack.requests.empty()) << value << ": not while the settings are read";
    r.settings.StartHoldBack();
    EXPECT_EQ(r.desktop.holdBack.requests, c.on ? std::vector<std::string>{"on"} : std::vector<std::string>{})
        << value;
  }
}

// A click on the hook box asks at once, giving one "on" then one "off" request.
TEST_F(SettingsTest, TheHookBoxSetsAndTakesDownTheHookAtOnce) {
  rig.settings.LoadAndApply();
  Click(CheckBoxId::预先拦截_选择框, true);
  EXPECT_EQ(Flag("预先拦截"), "真");
  EXPECT_TRUE(desktop.holdBack.set);
  Click(CheckBoxId::预先拦截_选择框, false);
  EXPECT_EQ(Flag("预先拦截"), "假");
  EXPECT_FALSE(desktop.holdBack.set);
  EXPECT_EQ(desktop.holdBack.requests, (std::vector<std::string>{"on", "off"}));
  EXPECT_TRUE(rig.log.text.empty());
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

// No LoadAndApply runs here, so the click alone writes the flag; each failure outcome leaves the
// flag and box on, logs exactly one line and leaves the hook unset.
TEST_F(SettingsTest, AHookThatCannotBeSetIsLoggedAndTheSettingIsKept) {
  const struct {
    HoldBackOutcome outcome;
    const char* line;
  } cases[] = {{HoldBackOutcome::kNotSet, text::kLogHoldBackFailed},
               {HoldBackOutcome::kBlockTaken, text::kLogHoldBackBlockTaken}};
  for (const auto& c : cases) {
    fakes::SettingsRig r;
    r.desktop.holdBack.setting = c.outcome;
    r.desktop.view.SetChecked(CheckBoxId::预先拦截_选择框, true);
    r.settings.OnBoxClicked(CheckBoxId::预先拦截_选择框);
    EXPECT_EQ(r.desktop.settingsFile.files[kFile]["预先拦截"], "真") << c.line << ": it holds for the next start";
    EXPECT_TRUE(r.desktop.view.IsChecked(CheckBoxId::预先拦截_选择框)) << c.line;
    EXPECT_EQ(r.log.messages, std::vector<std::string>{c.line});
    EXPECT_FALSE(r.desktop.holdBack.set) << c.line;
  }
}

// Set by an elevated process, the hook's library runs inside elevated programs too: such a
// process loads it only from a folder no standard user can change. Refused, the hook is
// never asked for, the log says why (and a click is answered in a message too), the setting
// is kept for an installation for all users, and the events go on intercepting.
TEST_F(SettingsTest, AnElevatedCopyAUserCanChangeNeverLoadsTheHookLibrary) {
  const struct {
    bool elevated, protectedFolder, loads;
  } cases[] = {{false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
  for (const auto& c : cases) {
    const std::string name = std::string(c.elevated ? "elevated" : "not elevated") + ", " +
                             (c.protectedFolder ? "folder for all users" : "folder a user can change");
    // Each case runs both ways in: the start-up path and a click on a ticked box.
    for (const bool atStartUp : {true, false}) {
      fakes::SettingsRig r;
      r.desktop.self.elevated = c.elevated;
      r.desktop.self.protectedFolder = c.protectedFolder;
      r.desktop.view.SetChecked(CheckBoxId::预先拦截_选择框, true);
      if (atStartUp) {
        r.desktop.settingsFile.files[kFile]["预先拦截"] = "真";
        r.settings.LoadAndApply();
        r.settings.StartHoldBack();
      } else {
        r.settings.OnBoxClicked(CheckBoxId::预先拦截_选择框);
      }
      const std::string where = name + (atStartUp ? ", at start-up" : ", the box clicked");
      EXPECT_EQ(r.desktop.holdBack.requests, c.loads ? std::vector<std::string>{"on"} : std::vector<std::string>{})
          << where;
      EXPECT_EQ(r.desktop.holdBack.set, c.loads) << where;
      const std::vector<std::string> lines = c.loads ? std::vector<std::string>{}
                                                     : std::vector<std::string>{text::kLogHoldBackNeedsAllUsers};
      EXPECT_EQ(r.log.messages, lines) << where;
      // The message dialog appears only for a refused click; a refusal at start-up is only logged.
      const std::vector<std::string> messages =
          c.loads || atStartUp ? std::vector<std::string>{}
                               : std::vector<std::string>{std::string("message:") + text::kHoldBackNeedsAllUsers};
      EXPECT_EQ(r.desktop.dialogs.events, messages) << where;
      EXPECT_EQ(r.desktop.settingsFile.files[kFile]["预先拦截"], "真") << where << ": kept for the next start";
      EXPECT_TRUE(r.desktop.view.IsChecked(CheckBoxId::预先拦截_选择框)) << where;
      // Refusing the hook neither relaunches nor exits the program.
      EXPECT_TRUE(r.desktop.self.relaunches == 0 && !r.desktop.self.exited) << where;
    }
  }

  // Cleared in such a copy, the hook is taken down as always (nothing to say).
  fakes::SettingsRig r;
  // Clearing the box sends "off" even in a copy that would refuse "on", and logs nothing.
  r.desktop.self.elevated = true;
  r.desktop.self.protectedFolder = false;
  r.desktop.view.SetChecked(CheckBoxId::预先拦截_选择框, false);
  r.settings.OnBoxClicked(CheckBoxId::预先拦截_选择框);
  EXPECT_EQ(r.desktop.holdBack.requests, std::vector<std::string>{"off"});
  EXPECT_TRUE(r.log.messages.empty());
}

// The write to the file fails, yet the in-memory flag still changes and no dialog appears.
TEST_F(SettingsTest, UnwritableFileStillChangesTheFlagInMemory) {
  desktop.settingsFile.unwritable.insert(kFile);
  Click(CheckBoxId::强制关闭_选择框, false);
  EXPECT_FALSE(rig.settings.Flags().强制关闭);
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

// The fake's default folder must be protected here, because an unprotected one refuses to relaunch
// (see the case further down).
TEST_F(SettingsTest, StrongInterceptionRelaunchesOnlyWhenTickedWithoutRights) {
  desktop.self.admin = true;
  Click(CheckBoxId::强力拦截_选择框, true);
  EXPECT_EQ(desktop.self.relaunches, 0);
  EXPECT_FALSE(desktop.self.exited);

  desktop.self.admin = false;
  Click(CheckBoxId::强力拦截_选择框, false);
  EXPECT_EQ(desktop.self.relaunches, 0) << "clearing the box keeps the rights";
  EXPECT_EQ(Flag("强力拦截"), "假");

  // Only ticking without admin rights relaunches: the flag is written first, the program exits and
  // the window is hidden.
  Click(CheckBoxId::强力拦截_选择框, true);
  EXPECT_EQ(Flag("强力拦截"), "真") << "written before the relaunch";
  EXPECT_EQ(desktop.self.relaunches, 1);
  EXPECT_TRUE(desktop.self.exited);
  EXPECT_EQ(desktop.view.visible, 0);
}

// When the user declines the elevation prompt, the relaunch is still attempted once, but the
// program and its window stay, with one message and a log line.
TEST_F(SettingsTest, ARefusedElevationKeepsTheProgramAndItsWindow) {
  desktop.self.admin = false;
  desktop.self.relaunchAccepted = false;
  desktop.view.visible = 1;
  Click(CheckBoxId::强力拦截_选择框, true);
  EXPECT_EQ(desktop.self.relaunches, 1);
  EXPECT_FALSE(desktop.self.exited);
  EXPECT_EQ(desktop.view.visible, 1);
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{std::string("message:") + text::kElevationRefused});
  EXPECT_NE(rig.log.text.find(text::kLogElevationRefused), std::string::npos);
}

// In a folder a user can change, no relaunch happens even without rights; the flag is still saved,
// and a message and a log line explain the refusal.
TEST_F(SettingsTest, StrongInterceptionInACopyAUserCanChangeSaysItNeedsTheAllUsersInstallation) {
  desktop.self.admin = false;
  desktop.self.protectedFolder = false;
  desktop.view.visible = 1;
  Click(CheckBoxId::强力拦截_选择框, true);
  EXPECT_EQ(desktop.self.relaunches, 0);
  EXPECT_FALSE(desktop.self.exited);
  EXPECT_EQ(desktop.view.visible, 1);
  EXPECT_EQ(Flag("强力拦截"), "真") << "kept for an installation for all users that reads the same file";
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{std::string("message:") + text::kStrongNeedsAllUsers});
  EXPECT_NE(rig.log.text.find(text::kLogStrongNeedsAllUsers), std::string::npos) << rig.log.text;

  // With administrator rights already, nothing is relaunched and nothing needs saying.
  desktop.dialogs.events.clear();
  // The folder is still unprotected, but with rights no message is needed.
  desktop.self.admin = true;
  Click(CheckBoxId::强力拦截_选择框, true);
  EXPECT_EQ(desktop.self.relaunches, 0);
  EXPECT_TRUE(desktop.dialogs.events.empty());
}

// The value is the quoted executable path followed directly by "-kqx" with no space; the log text
// is compared whole, leading line breaks and timestamp included.
TEST_F(SettingsTest, AutostartOnWritesTheQuotedPathWithTheSwitch) {
  Click(CheckBoxId::是否自启, true);
  EXPECT_EQ(desktop.autostart.value, "\"C:\\Program Files\\Vantrel\\Vantrel.exe\"-kqx");
  EXPECT_TRUE(Checked(CheckBoxId::是否自启));
  EXPECT_EQ(desktop.dialogs.events,
            std::vector<std::string>{"message:设置开机自启成功，下次开机时，软件将在后台自动运行"});
  EXPECT_EQ(rig.log.text, "\r\n\r\n 2018-01-08 09:05:03     设置软件自启 成功");
}

// A refused run-key write unticks the box again, so the box never shows an autostart that failed.
TEST_F(SettingsTest, AutostartOnRefusedClearsTheBox) {
  desktop.autostart.refuseWrite = true;
  Click(CheckBoxId::是否自启, true);
  EXPECT_FALSE(Checked(CheckBoxId::是否自启));
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"message:设置开机自启失败，请检查是否被安全软件拦截"});
  EXPECT_EQ(rig.log.text, "\r\n\r\n 2018-01-08 09:05:03     设置软件自启 失败");
}

// One case of clearing the autostart box: the run value before, whether deletion fails, and the
// expected box, message, log tail and value after.
struct OffCase {
  const char* name;
  bool valueThere;
  bool refuseDelete;
  bool boxAfter;
  std::string message;
  std::string logLine;
  bool valueAfter;
};

// A value that was already gone counts as successfully removed, with the same message and log as a
// real deletion.
TEST_F(SettingsTest, AutostartOffHasThreeOutcomes) {
  const OffCase cases[] = {
      {"deleted", true, false, false, "取消开机自启成功", "     取消软件自启 成功", false},
      {"refused while the value stays", true, true, true,
       "取消开机自启失败，请以管理员身份运行 或 检查是否被安全软件拦截", "     取消软件自启 失败", true},
      {"already removed by hand", false, false, false, "取消开机自启成功", "     取消软件自启 成功", false},
  };
  for (const OffCase& c : cases) {
    fakes::SettingsRig r;
    fakes::FakeDesktop& d = r.desktop;
    if (c.valueThere) d.autostart.value = "\"C:\\V.exe\"-kqx";
    d.autostart.refuseDelete = c.refuseDelete;
    d.view.SetChecked(CheckBoxId::是否自启, false);
    r.settings.OnBoxClicked(CheckBoxId::是否自启);
    EXPECT_EQ(d.view.IsChecked(CheckBoxId::是否自启), c.boxAfter) << c.name;
    EXPECT_EQ(d.dialogs.events, std::vector<std::string>{"message:" + c.message}) << c.name;
    EXPECT_EQ(r.log.text, "\r\n\r\n 2018-01-08 09:05:03" + c.logLine) << c.name;
    EXPECT_EQ(d.autostart.value.has_value(), c.valueAfter) << c.name;
  }
}

// A copy a standard user can change starts only for its user, even when the process could
// write the machine's key; a machine's value stays unless it starts this very copy.
struct UserCopyCase {
  const char* name;
  std::optional<std::string> machineBefore, userBefore;
  bool click;  // the box's state after the click
  bool boxBefore;
  std::optional<std::string> machineAfter, userAfter;
  bool boxAfter;
};

// The machine value is matched to this copy without regard to case, so selfOtherCase is deleted;
// in no case is the machine key written.
TEST_F(SettingsTest, ACopyAUserCanChangeUsesTheUsersRunKeyOnly) {
  const std::string self = "\"C:\\Users\\u\\AppData\\Local\\Programs\\Vantrel\\Vantrel.exe\"-kqx";
  const std::string selfOtherCase = "\"c:\\users\\u\\appdata\\local\\programs\\vantrel\\VANTREL.EXE\"-kqx";
  const std::string other = "\"C:\\Program Files\\Vantrel\\Vantrel.exe\"-kqx";
  const UserCopyCase cases[] = {
      {"on: the user's key, not the machine's", std::nullopt, std::nullopt, true, false, std::nullopt, self, true},
      {"on beside another copy's machine value", other, std::nullopt, true, false, other, self, true},
      {"off: another copy's machine value stays", other, self, false, true, other, std::nullopt, false},
      {"off: a machine value that starts this copy goes too", selfOtherCase, self, false, true, std::nullopt,
       std::nullopt, false},
  };
  for (const UserCopyCase& c : cases) {
    fakes::SettingsRig r;
    fakes::FakeDesktop& d = r.desktop;
    d.self.executablePath = "C:\\Users\\u\\AppData\\Local\\Programs\\Vantrel\\Vantrel.exe";
    d.self.protectedFolder = false;
    d.autostart.value = c.machineBefore;
    d.autostart.userValue = c.userBefore;
    r.settings.LoadAndApply();
    EXPECT_EQ(d.view.IsChecked(CheckBoxId::是否自启), c.boxBefore) << c.name;
    d.view.SetChecked(CheckBoxId::是否自启, c.click);
    r.settings.OnBoxClicked(CheckBoxId::是否自启);
    EXPECT_EQ(d.autostart.value, c.machineAfter) << c.name;
    EXPECT_EQ(d.autostart.userValue, c.userAfter) << c.name;
    EXPECT_EQ(d.view.IsChecked(CheckBoxId::是否自启), c.boxAfter) << c.name;
    EXPECT_EQ(std::count(d.autostart.writes.begin(), d.autostart.writes.end(), RunKey::kMachine), 0) << c.name;
  }
}

// A machine value that starts a different copy leaves this copy's autostart box unticked.
TEST_F(SettingsTest, ACopyAUserCanChangeDoesNotShowAnotherCopysAutostartAsItsOwn) {
  desktop.self.executablePath = "C:\\Users\\u\\AppData\\Local\\Programs\\Vantrel\\Vantrel.exe";
  desktop.self.protectedFolder = false;
  desktop.autostart.value = "\"C:\\Program Files\\Vantrel\\Vantrel.exe\"-kqx";
  rig.settings.LoadAndApply();
  EXPECT_FALSE(Checked(CheckBoxId::是否自启));
}
}  // namespace
}  // namespace vantrel
