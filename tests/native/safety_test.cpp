/*
 * Tests the safeguards around ending processes, trusting folders and paths, and autostart. Pure
 * checks cover IsProtectedProcess, OnlyTrustedMayChange, ClassifyPath, the name checks, ShownText
 * and the rule review concerns. Rigs built on a fake desktop then run the leftover pass, the
 * list's end command and the autostart box, and check which processes were attempted, the dialogs
 * shown and the log. LogMessages removes the frame and the time from the rig's log text, so the
 * tests can compare the messages alone.
 */
#include <gtest/gtest.h>

#include "fakes/rule_fixtures.h"

#include "app/texts.h"
#include "rulepacks/rule_review.h"
#include "rulepacks/rulepack_texts.h"
#include "app/settings.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "platform/folder_trust.h"
#include "platform/name_checks.h"
#include "platform/path_kinds.h"
#include "platform/process_queries.h"
#include "platform/protected_processes.h"
#include "process/process_lists.h"
#include "process/process_monitor.h"
#include "process/process_texts.h"
#include "process/residual_pass.h"

namespace vantrel {

using namespace fixtures;
namespace {

// The messages of the log lines, each without its frame and time text.
std::vector<std::string> LogMessages(const std::string& log) {
  // Each entry starts with the frame and then 19 characters of time text. Every message runs up to
  // the next frame, or to the end for the last one, and text before the first frame is skipped.
  // What follows the 19 characters is kept as it is, which is why expected messages such as "
  // 终结进程 假壳" start with blanks.
  const std::string frame = "\r\n\r\n ";
  constexpr std::size_t kTimeLength = 19;
  std::vector<std::string> messages;
  for (std::size_t at = log.find(frame); at != std::string::npos;) {
    const std::size_t next = log.find(frame, at + frame.size());
    // When there is no next frame, npos is passed as the length, which takes the rest of the log.
    const std::string line = log.substr(at + frame.size(), next == std::string::npos ? next : next - at - frame.size());
    // std::min keeps a line shorter than the time text from making substr throw; such a line gives
    // an empty message.
    messages.push_back(line.substr(std::min(kTimeLength, line.size())));
    at = next;
  }
  return messages;
}

// ---------------------------------------------------------------- protected processes

struct ProtectedCase {
  std::uint32_t id;
  const char* name;
  const char* path;
  bool isProtected;
};

TEST(ProtectedProcesses, ByFoldedNameAndForExecutablesByTheWindowsFolder) {
  // kOwn is passed as this program's own process id, which is always protected, while another copy
  // of the same program under a different id is not.
  constexpr std::uint32_t kOwn = 500;
  // A listed name matches in any letter case. Its path must lie inside the Windows folder, where
  // '/' counts as a separator and the folder name must end at a separator; an empty path counts as
  // protected. System, Registry and Memory Compression are protected whatever their path, and so
  // are ids 0 and 4 whatever their name.
  const ProtectedCase cases[] = {
      {100, "explorer.exe", "C:\\Windows\\explorer.exe", true},
      {100, "EXPLORER.EXE", "c:\\windows\\Explorer.exe", true},        // letter case on both sides
      {100, "Explorer.Exe", "C:/Windows/explorer.exe", true},          // "/" as Windows reads it
      {100, "explorer.exe", "D:\\Tools\\explorer.exe", false},         // a look-alike elsewhere
      {100, "explorer.exe", "C:\\WindowsApps\\explorer.exe", false},   // a folder whose name starts alike
      {100, "explorer.exe", "C:\\Windows", false},                     // the folder itself is no file in it
      {100, "explorer.exe", "", true},                                 // a hidden path is the system's copy
      {100, "explorerr.exe", "C:\\Windows\\explorerr.exe", false},     // not the name
      {100, "explorer", "C:\\Windows\\explorer", false},
      {100, "explorer.exe ", "C:\\Windows\\explorer.exe ", false},
      {100, "csrss.exe", "C:\\Windows\\system32\\csrss.exe", true},
      {100, "svchost.exe", "C:\\Windows\\System32\\svchost.exe", true},
      {100, "svchost.exe", "C:\\Users\\me\\svchost.exe", false},
      {100, "LSASS.EXE", "", true},
      {100, "wininit.exe", "", true},
      {100, "winlogon.exe", "", true},
      {100, "services.exe", "", true},
      {100, "smss.exe", "C:\\Windows\\System32\\smss.exe", true},
      {100, "dwm.exe", "", true},
      {100, "fontdrvhost.exe", "", true},
      {100, "sihost.exe", "", true},
      {100, "ctfmon.exe", "", true},
      // The Start menu, search, the notification centre and the store apps' frames.
      {100, "StartMenuExperienceHost.exe",
       "C:\\Windows\\SystemApps\\Microsoft.Windows.StartMenuExperienceHost_cw5n1h2txyewy\\StartMenuExperienceHost.exe",
       true},
      {100, "ShellExperienceHost.exe", "", true},
      {100, "SearchHost.exe", "", true},
      {100, "ApplicationFrameHost.exe", "C:\\Windows\\System32\\ApplicationFrameHost.exe", true},
      {100, "searchhost.exe", "D:\\Games\\SearchHost.exe", false},  // a namesake outside Windows
      {100, "System", "D:\\anything", true},                           // pseudo-processes have no file
      {100, "Registry", "", true},
      {100, "Memory Compression", "", true},
      {0, "whatever.exe", "D:\\whatever.exe", true},                   // the idle process
      {4, "whatever.exe", "D:\\whatever.exe", true},                   // the System process
      {kOwn, "Vantrel.exe", "C:\\Program Files\\Vantrel\\Vantrel.exe", true},
      {kOwn + 4, "Vantrel.exe", "C:\\Program Files\\Vantrel\\Vantrel.exe", false},  // another copy
      {100, "notepad.exe", "C:\\Windows\\notepad.exe", false},         // in the folder, not listed
      {100, "", "", false},
  };
  for (const ProtectedCase& c : cases)
    EXPECT_EQ(IsProtectedProcess(c.id, c.name, c.path, "C:\\Windows", kOwn), c.isProtected)
        << c.id << " " << c.name << " " << c.path;
}

// A trailing backslash on the Windows folder changes nothing. When the Windows folder is unknown
// (empty), a listed name is protected wherever it runs and an unlisted one is not.
TEST(ProtectedProcesses, AWindowsFolderWithATrailingBackslashOrUnknownStillProtects) {
  EXPECT_TRUE(IsProtectedProcess(100, "explorer.exe", "C:\\Windows\\explorer.exe", "C:\\Windows\\", 0));
  EXPECT_FALSE(IsProtectedProcess(100, "explorer.exe", "D:\\explorer.exe", "C:\\Windows\\", 0));
  EXPECT_TRUE(IsProtectedProcess(100, "explorer.exe", "D:\\explorer.exe", "", 0));
  EXPECT_FALSE(IsProtectedProcess(100, "notepad.exe", "D:\\notepad.exe", "", 0));
  EXPECT_FALSE(IsProtectedProcess(100, "x.exe", "", "C:\\Windows", 0));  // own id 0 means unknown, not id 0
}

TEST(ProtectedProcesses, EveryListedNameIsProtectedByNameInAnyCase) {
  for (const std::string_view name : ProtectedProcessNames()) {
    std::string upper(name);
    // The cast to unsigned char keeps toupper defined for bytes above 127. Only ASCII letters
    // change, which is enough for the listed names.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(IsProtectedProcessName(name)) << name;
    EXPECT_TRUE(IsProtectedProcessName(upper)) << upper;
  }
  EXPECT_FALSE(IsProtectedProcessName("explorerr.exe"));
  EXPECT_FALSE(IsProtectedProcessName("xexplorer.exe"));
  EXPECT_FALSE(IsProtectedProcessName(""));
}

// ---------------------------------------------------------------- program folder

constexpr const char* kUser = "S-1-5-21-1-2-3-1001";
// The well-known SIDs of LocalSystem, the Administrators and Users groups, and Authenticated
// Users. kUser is an ordinary user's SID.
constexpr const char* kSystem = "S-1-5-18";
constexpr const char* kAdministrators = "S-1-5-32-544";
constexpr const char* kUsers = "S-1-5-32-545";
constexpr const char* kAuthenticated = "S-1-5-11";
constexpr std::uint32_t kFull = 0x1F01FF, kReadExecute = 0x1200A9, kModify = 0x1301BF, kAddSubfolder = 0x4;

// security holds whether it could be read, the owner, whether an access list exists, and its
// entries. In an AccessEntry a third field of false marks a deny entry, and a fourth of true an
// entry that only applies to what is created below, as the case names show.
struct TrustCase {
  const char* what;
  ObjectSecurity security;
  PathPart part;
  bool trusted;
};

// Program Files as Windows sets it up, a user's own folder, and the ways a folder can let
// a standard user replace what an elevated program would run.
TEST(FolderTrust, OnlyTheSystemAndAdministratorsMayChangeAProtectedFolder) {
  // The Program Files layout: full control for System and Administrators, read and execute for
  // Users, and an S-1-3-0 (CREATOR OWNER) entry that only applies to what is created below.
  const std::vector<AccessEntry> programFiles = {{kSystem, kFull}, {kAdministrators, kFull}, {kUsers, kReadExecute},
                                                 {"S-1-3-0", 0x10000000, true, true}};
  // Trust needs a trusted owner (Administrators, or the service SID shown) and no allow entry that
  // lets anyone else change the folder. Deny entries and entries only for what is created below
  // are ignored. A missing access list or unreadable security is never trusted. For ancestors,
  // adding subfolders is allowed, but the 0x40 grant is not.
  const TrustCase cases[] = {
      {"Program Files\\Vantrel", {true, kAdministrators, true, programFiles}, PathPart::kItself, true},
      {"owned by the installer service", {true, "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true,
                                          programFiles}, PathPart::kItself, true},
      {"a user's own folder", {true, kUser, true, {{kSystem, kFull}, {kUser, kFull}}}, PathPart::kItself, false},
      {"owned by a user, whatever it lists", {true, kUser, true, programFiles}, PathPart::kItself, false},
      {"users may modify", {true, kAdministrators, true, {{kSystem, kFull}, {kUsers, kModify}}}, PathPart::kItself,
       false},
      {"users may add files", {true, kAdministrators, true, {{kSystem, kFull}, {kUsers, 0x2}}}, PathPart::kItself,
       false},
      {"a deny entry grants nothing", {true, kAdministrators, true, {{kSystem, kFull}, {kUsers, kFull, false}}},
       PathPart::kItself, true},
      {"an entry only for what is created below", {true, kAdministrators, true, {{kUser, kFull, true, true}}},
       PathPart::kItself, true},
      {"no access list: everyone may do anything", {true, kAdministrators, false, {}}, PathPart::kItself, false},
      {"security that could not be read", {false, kAdministrators, true, programFiles}, PathPart::kItself, false},
      {"C:\\ lets users add folders beside ours", {true, kAdministrators, true,
                                                  {{kSystem, kFull}, {kAuthenticated, kAddSubfolder}}},
       PathPart::kAncestor, true},
      {"but not add to the program's own folder", {true, kAdministrators, true,
                                                   {{kSystem, kFull}, {kAuthenticated, kAddSubfolder}}},
       PathPart::kItself, false},
      {"a folder above that users may rename within", {true, kAdministrators, true, {{kUsers, 0x40}}},
       PathPart::kAncestor, false},
  };
  for (const TrustCase& c : cases) EXPECT_EQ(OnlyTrustedMayChange(c.security, c.part), c.trusted) << c.what;
}

// ---------------------------------------------------------------- path kinds

struct PathCase {
  const char* path;
  PathKind kind;
  char drive;
};

TEST(PathKinds, NetworkAndDevicePathsAreToldFromLocalOnesByTheirText) {
  const PathCase cases[] = {
      {"C:\\Tools\\a.exe", PathKind::kLocal, 'C'},
      {"c:a.exe", PathKind::kLocal, 'C'},
      {"a.exe", PathKind::kLocal, 0},
      {"", PathKind::kLocal, 0},
      {"未知路径", PathKind::kLocal, 0},
      {"\\Tools\\a.exe", PathKind::kLocal, 0},                      // rooted on the current drive
      {"\\\\somehost\\share\\x.exe", PathKind::kNetwork, 0},
      {"//somehost/share/x.exe", PathKind::kNetwork, 0},
      {"\\/somehost/share/x.exe", PathKind::kNetwork, 0},
      {"  \\\\somehost\\share\\x.exe", PathKind::kNetwork, 0},      // a blank hides nothing
      {"\\\\?\\UNC\\somehost\\share\\x.exe", PathKind::kNetwork, 0},
      {"\\\\?\\unc\\somehost\\share", PathKind::kNetwork, 0},
      {"\\\\.\\UNC\\somehost\\share", PathKind::kNetwork, 0},
      {"\\??\\UNC\\somehost\\share\\x.exe", PathKind::kNetwork, 0},
      {"file://somehost/share/x.exe", PathKind::kNetwork, 0},
      {"FILE:somehost", PathKind::kNetwork, 0},
      {"\\\\?\\C:\\Tools\\a.exe", PathKind::kLocal, 'C'},           // the long-path form of a drive path
      {"\\??\\D:\\a.exe", PathKind::kLocal, 'D'},
      {"\\\\?\\UNCX\\a", PathKind::kDevice, 0},                      // not the UNC prefix
      {"\\\\.\\C:", PathKind::kDevice, 'C'},                         // the raw volume
      {"\\\\.\\PhysicalDrive0", PathKind::kDevice, 0},
      {"\\\\.\\pipe\\x", PathKind::kDevice, 0},
      {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\a.exe", PathKind::kDevice, 0},
      {"\\\\?\\Volume{12345678-0000-0000-0000-000000000000}\\a.exe", PathKind::kDevice, 0},
      {"\\??\\pipe\\x", PathKind::kDevice, 0},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(ClassifyPath(c.path), c.kind) << c.path;
    EXPECT_EQ(DriveLetterOf(c.path), c.drive) << c.path;
  }
}

// Drive letters listed as network drives in the fake file system reach beyond the local disks in
// drive-relative and long-path forms as well. Network and device paths always do; a local drive
// and an empty path do not.
TEST(PathKinds, AMappedNetworkDriveReachesBeyondTheLocalDisks) {
  fakes::FakeFileSystem files;
  files.networkDrives = {'N'};
  EXPECT_TRUE(ReachesBeyondLocalDisks("N:\\share\\x.exe", files));
  EXPECT_TRUE(ReachesBeyondLocalDisks("n:x.exe", files));
  EXPECT_TRUE(ReachesBeyondLocalDisks("\\\\?\\N:\\x.exe", files));
  EXPECT_FALSE(ReachesBeyondLocalDisks("C:\\x.exe", files));
  EXPECT_FALSE(ReachesBeyondLocalDisks("", files));
  EXPECT_TRUE(ReachesBeyondLocalDisks("\\\\host\\share\\x.exe", files));
  EXPECT_TRUE(ReachesBeyondLocalDisks("\\\\.\\C:", files));
}

// ---------------------------------------------------------------- names and paths

struct NameCase {
  std::string text;
  TextProblem asName;
  TextProblem asPath;
};

TEST(NameChecks, ControlCharactersLengthsSeparatorsAndBrokenText) {
  // A process name may have 255 UTF-16 units and a path 259. 255 CJK characters are 765 bytes but
  // 255 units, so they pass; 128 emoji are 256 units, so they fail as a name. Separators are
  // refused only in names. Control characters, including NUL, and malformed UTF-8 fail both
  // checks; empty text passes.
  const std::string longest(255, 'a');
  const std::string chinese255 = [] {
    std::string s;
    for (int i = 0; i < 255; ++i) s += "名";
    return s;
  }();
  const std::string emoji128 = [] {  // 128 characters, 256 UTF-16 units
    std::string s;
    for (int i = 0; i < 128; ++i) s += "😀";
    return s;
  }();
  const NameCase cases[] = {
      {"", TextProblem::kNone, TextProblem::kNone},
      {"child.exe", TextProblem::kNone, TextProblem::kNone},
      {"子进程 1.exe", TextProblem::kNone, TextProblem::kNone},
      {"a\tb.exe", TextProblem::kControlCharacter, TextProblem::kControlCharacter},
      {"a\nb.exe", TextProblem::kControlCharacter, TextProblem::kControlCharacter},
      {"a\x7F.exe", TextProblem::kControlCharacter, TextProblem::kControlCharacter},
      {std::string("a\0b", 3), TextProblem::kControlCharacter, TextProblem::kControlCharacter},
      {"..\\x.exe", TextProblem::kPathSeparator, TextProblem::kNone},
      {"C:\\Windows\\explorer.exe", TextProblem::kPathSeparator, TextProblem::kNone},
      {"a/b.exe", TextProblem::kPathSeparator, TextProblem::kNone},
      {longest, TextProblem::kNone, TextProblem::kNone},
      {longest + "a", TextProblem::kTooLong, TextProblem::kNone},
      {chinese255, TextProblem::kNone, TextProblem::kNone},          // counted in characters, not bytes
      {emoji128, TextProblem::kTooLong, TextProblem::kNone},         // two UTF-16 units each
      {std::string(259, 'p'), TextProblem::kTooLong, TextProblem::kNone},
      {std::string(260, 'p'), TextProblem::kTooLong, TextProblem::kTooLong},
      {"\xFF.exe", TextProblem::kInvalidText, TextProblem::kInvalidText},
      {"\xC0\xAF.exe", TextProblem::kInvalidText, TextProblem::kInvalidText},      // overlong "/"
      {"\xED\xA0\x80.exe", TextProblem::kInvalidText, TextProblem::kInvalidText},  // a surrogate
      {"\xE5\x90", TextProblem::kInvalidText, TextProblem::kInvalidText},          // cut short
  };
  for (const NameCase& c : cases) {
    // The message is cut to 40 bytes so that failure output stays short; the 255- and
    // 260-character cases would otherwise flood it.
    EXPECT_EQ(CheckProcessName(c.text), c.asName) << c.text.substr(0, 40);
    EXPECT_EQ(CheckRulePath(c.text), c.asPath) << c.text.substr(0, 40);
  }
}

TEST(NameChecks, ShownTextNeitherBreaksALineNorRunsOn) {
  // Each control character and each invalid byte becomes '?'. Text over 64 characters is cut to 64
  // and gets "…". The limit counts characters: 70 CJK characters keep 64 of them, which is 192
  // bytes.
  EXPECT_EQ(ShownText("a\r\nb\tc"), "a??b?c");
  EXPECT_EQ(ShownText("\xFFx"), "?x");
  EXPECT_EQ(ShownText("名.exe"), "名.exe");
  EXPECT_EQ(ShownText(std::string(64, 'a')), std::string(64, 'a'));
  EXPECT_EQ(ShownText(std::string(65, 'a')), std::string(64, 'a') + "…");
  std::string chinese;
  for (int i = 0; i < 70; ++i) chinese += "名";
  EXPECT_EQ(ShownText(chinese), chinese.substr(0, 64 * 3) + "…");
}

// ---------------------------------------------------------------- rule review

TEST(RuleReview, PopupRulesWithNetworkOrDeviceSources) {
  // Each concern carries the index of its rule and the source text, shown through ShownText, so
  // the control character in rule 4 appears as '?'. A local or empty source raises nothing, and
  // the hide action makes no difference.
  const std::vector<PopupRule> rules = PopupRulesOf({
      {"广告", "AdClass", "0 x 0", "关闭", "C:\\Tools\\ad.exe"},
      {"广告", "AdClass", "0 x 0", "关闭", "\\\\somehost\\share\\x.exe"},
      {"广告", "AdClass", "0 x 0", "隐藏", ""},
      {"广告", "AdClass", "0 x 0", "隐藏", "\\\\.\\PhysicalDrive0"},
      {"广告", "AdClass", "0 x 0", "隐藏", "C:\\a\x01.exe"},
  });
  const std::vector<ShownConcern> expected = {
      {1, std::string(text::kConcernNetworkSource) + "\\\\somehost\\share\\x.exe"},
      {3, std::string(text::kConcernDeviceSource) + "\\\\.\\PhysicalDrive0"},
      {4, std::string(text::kConcernBadPath) + "C:\\a?.exe"},
  };
  EXPECT_EQ(Shown(ReviewPopupRules(rules)), expected);
  EXPECT_TRUE(ReviewPopupRules({}).empty());
}

struct ReviewCase {
  const char* what;
  ProcessValues rule;
  std::vector<std::string> concerns;  // texts for the rule at index 0
};

TEST(RuleReview, ProcessRulesNameWhatTheyWouldEndAndWhatTheyCannot) {
  // The running processes the review checks against. Helper.EXE checks that the letter case of
  // running names is ignored too.
  const std::vector<ProcessEntry> running = {
      {4, "System"}, {100, "explorer.exe"}, {200, "updater.exe"}, {300, "host.exe"}, {400, "Helper.EXE"}};
  const std::string wouldEnd = text::kConcernWouldEnd;
  const std::string isProtected = text::kConcernProtected;
  const std::string ignored = text::kConcernIgnoredName;
  // "Would end" is raised for a running child when the main program is absent or unnamed.
  // Protected names are raised whether or not they run, even while the main program runs. Names
  // that are paths or hold control characters are reported as ignored. A child named twice in any
  // case is told once, and entries without a name are dropped. The main path's concerns come after
  // those of the entries.
  const ReviewCase cases[] = {
      {"a running child, main absent", {"t", "main.exe", "更新：updater.exe", "C:\\main.exe"}, {wouldEnd + "updater.exe"}},
      {"letter case ignored on both", {"t", "MAIN.exe", "帮助：helper.exe", ""}, {wouldEnd + "helper.exe"}},
      {"main running", {"t", "HOST.EXE", "更新：updater.exe", ""}, {}},
      {"child not running", {"t", "main.exe", "x：absent.exe", ""}, {}},
      {"empty main name counts as absent", {"t", "", "更新：updater.exe", ""}, {wouldEnd + "updater.exe"}},
      {"protected, running or not", {"t", "main.exe", "壳：Explorer.exe*l：lsass.exe", ""},
       {isProtected + "Explorer.exe", isProtected + "lsass.exe"}},
      {"protected while main runs", {"t", "host.exe", "壳：explorer.exe", ""}, {isProtected + "explorer.exe"}},
      {"a look-alike name", {"t", "main.exe", "x：explorerr.exe", ""}, {}},
      // Either colon ends the label, so a drive letter's colon leaves a rooted path.
      {"a path in a child", {"t", "main.exe", "x：C:\\Windows\\explorer.exe", ""},
       {ignored + "\\Windows\\explorer.exe"}},
      {"a control character", {"t", "main.exe", "x：up\ndater.exe", ""}, {ignored + "up?dater.exe"}},
      {"named twice, told once", {"t", "main.exe", "a：updater.exe*b：UPDATER.exe", ""}, {wouldEnd + "updater.exe"}},
      {"entries without a name", {"t", "main.exe", "a**：", ""}, {}},
      {"an ASCII colon names a child too", {"t", "main.exe", "a:updater.exe", ""}, {wouldEnd + "updater.exe"}},
      {"network path", {"t", "host.exe", "", "\\\\somehost\\share\\main.exe"},
       {std::string(text::kConcernNetworkPath) + "\\\\somehost\\share\\main.exe"}},
      {"device path", {"t", "host.exe", "", "\\\\?\\GLOBALROOT\\x.exe"},
       {std::string(text::kConcernDevicePath) + "\\\\?\\GLOBALROOT\\x.exe"}},
      {"all at once, entries first", {"t", "main.exe", "a：updater.exe*b：svchost.exe", "//h/s/m.exe"},
       {wouldEnd + "updater.exe", isProtected + "svchost.exe",
        std::string(text::kConcernNetworkPath) + "//h/s/m.exe"}},
  };
  for (const ReviewCase& c : cases) {
    std::vector<ShownConcern> expected;
    for (const std::string& concern : c.concerns) expected.push_back({0, concern});
    // Only one rule is reviewed, so every expected concern gets index 0.
    EXPECT_EQ(Shown(ReviewProcessRules({Process(c.rule)}, running)), expected) << c.what;
  }
}

TEST(RuleReview, ConcernsCarryTheIndexOfTheirRule) {
  const std::vector<ProcessRule> rules = ProcessRulesOf({
      {"a", "main.exe", "", ""},
      {"b", "main.exe", "x：explorer.exe", ""},
      {"c", "main.exe", "x：updater.exe", ""},
  });
  const std::vector<ProcessEntry> running = {{200, "updater.exe"}};
  const std::vector<ShownConcern> expected = {{1, std::string(text::kConcernProtected) + "explorer.exe"},
                                             {2, std::string(text::kConcernWouldEnd) + "updater.exe"}};
  // Rule a raises nothing and is still counted, so the concerns carry 1 and 2. With no processes
  // running, the "would end" concern drops out, while the protected name is still raised.
  EXPECT_EQ(Shown(ReviewProcessRules(rules, running)), expected);
  // Nothing runs: only what the rules name.
  EXPECT_EQ(Shown(ReviewProcessRules(rules, {})), std::vector<ShownConcern>{expected[0]});
}

// ---------------------------------------------------------------- the leftover pass

class ProtectedPassTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.StartMonitoring(); }
  // The row gets the record number count + 1 and the fixed cells shown; the last cell is count +
  // 100. The rig adds the row to its rule list.
  void AddRule(const std::string& mainName, const std::string& ruleText) {
    const std::size_t count = rig.rules.Size();
    rig.AddRule({std::to_string(count + 1), "窗口", mainName, ruleText, "", std::to_string(count + 100)});
  }
  std::vector<std::string> Log() const { return LogMessages(rig.log.text); }
  std::string Spared(const std::string& name) const { return text::kLogProtectedSpared + name; }

  fakes::ProcessMonitorRig rig;
  // These references are declared after rig, so they bind to members of a rig that is already
  // constructed.
  fakes::FakeDesktop& desktop = rig.desktop;
  fakes::FakeProcesses& processes = desktop.processes;
};

// Ten passes over two rules naming the shell make no attempt and no close, and log exactly one
// line per rule, in the spelling of the rule's first entry. The residual table still shows the
// shell's path as running.
TEST_F(ProtectedPassTest, TheShellNamedAsAChildIsNeverEndedAndToldOncePerRule) {
  const std::uint32_t shell = processes.Start("explorer.exe", R"(C:\Windows\explorer.exe)");
  AddRule("absent.exe", "桌面：Explorer.EXE");
  AddRule("gone.exe", "壳：explorer.exe*壳2：EXPLORER.exe");
  for (int pass = 0; pass < 10; ++pass) rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_EQ(rig.monitor.CloseCount(), 0u);
  EXPECT_EQ(Log(), (std::vector<std::string>{Spared("Explorer.EXE"), Spared("explorer.exe")}))
      << "one line per rule, not per pass or entry";
  EXPECT_EQ(rig.residual.Cell(0, 4), R"(C:\Windows\explorer.exe)") << "listed as running all the same";
  EXPECT_TRUE(ProcessExists(processes, "explorer.exe", false));
  (void)shell;
}

// The first pass ends only the look-alike on D:. The second pass meets only the shell, spares it
// and makes no new attempt, so the attempts stay the look-alike's alone.
TEST_F(ProtectedPassTest, ALookAlikeOutsideTheWindowsFolderIsEndedAndTheShellIsNot) {
  const std::uint32_t shell = processes.Start("explorer.exe", R"(C:\Windows\explorer.exe)");
  const std::uint32_t lookAlike = processes.Start("EXPLORER.EXE", R"(D:\Games\explorer.exe)");
  AddRule("absent.exe", "假壳：explorer.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{lookAlike});
  EXPECT_EQ(Log(), std::vector<std::string>{"     终结进程 假壳"});
  rig.monitor.RunResidualPass();
  EXPECT_EQ(processes.attempts, std::vector<std::uint32_t>{lookAlike}) << "the shell is never attempted";
  EXPECT_EQ(Log().back(), Spared("explorer.exe")) << "the next pass meets only the shell";
  EXPECT_TRUE(ProcessExists(processes, "explorer.exe", false));
  (void)shell;
}

TEST_F(ProtectedPassTest, EveryProtectedNameAndTheSystemsOwnProcessesAreSpared) {
  std::string ruleText;
  for (const std::string_view name : ProtectedProcessNames()) {
    // With an empty path each started process counts as the system's own copy, so every listed
    // name is protected.
    processes.Start(std::string(name), "");  // the system hides their paths from us
    ruleText += "x：" + std::string(name) + "*";
  }
  AddRule("", ruleText);
  rig.monitor.RunResidualPass();
  rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty());
  // Two passes over one rule naming every protected name log one spared line per name in total,
  // not one per pass.
  EXPECT_EQ(Log().size(), ProtectedProcessNames().size());
  for (const std::string& line : Log()) EXPECT_TRUE(line.starts_with(text::kLogProtectedSpared)) << line;
}

TEST_F(ProtectedPassTest, WhileNotMonitoringOrWithTheMainProgramRunningNothingIsSaid) {
  processes.Start("explorer.exe", R"(C:\Windows\explorer.exe)");
  processes.Start("main.exe");
  AddRule("main.exe", "壳：explorer.exe");
  // The first pass has its main program running, so nothing is said. The second runs with
  // monitoring off, so it does nothing either; the only log line comes from switching monitoring
  // off.
  rig.monitor.RunResidualPass();
  rig.rules.Replace({});
  AddRule("absent.exe", "壳：explorer.exe");
  rig.monitor.StopProcessMonitoring();
  rig.monitor.RunResidualPass();
  EXPECT_EQ(Log(), std::vector<std::string>{text::kLogProcessMonitoringOff}) << "the switch's line alone";
  EXPECT_TRUE(processes.attempts.empty());
}

TEST_F(ProtectedPassTest, ChildNamesThatAreNoFileNamesAreIgnoredOnceAndNeverLookedUp) {
  // Processes whose reported names equal the bad texts: a plain lookup would find them.
  const std::string names[] = {"bad\tname.exe", "Tools\\evil.exe", std::string(256, 'l')};
  std::string ruleText;
  for (const std::string& name : names) {
    processes.Start(name, "D:\\" + name);
    ruleText += "标签：" + name + "*";
  }
  AddRule("absent.exe", ruleText);
  // Over three passes, each bad name is logged once, through ShownText, and is never used to look
  // up a process. The residual table shows each row as not running, with the name as written.
  for (int pass = 0; pass < 3; ++pass) rig.monitor.RunResidualPass();
  EXPECT_TRUE(processes.attempts.empty());
  const TableModel& residual = rig.residual;
  ASSERT_EQ(residual.RowCount(), 3u);
  for (std::size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(residual.Cell(row, 4), text::kChildNotRunning) << row;
    EXPECT_EQ(residual.Cell(row, 2), names[row]) << "shown as written";
  }
  const std::string ignored = text::kLogChildNameIgnored;
  EXPECT_EQ(Log(), (std::vector<std::string>{ignored + "bad?name.exe", ignored + "Tools\\evil.exe",
                                             ignored + std::string(64, 'l') + "…"}));
}

TEST(ProtectedLookups, TheTableAndTheFreshLookSpareTheSameProcesses) {
  for (const bool table : {false, true}) {
    fakes::FakeProcesses machine;
    const std::uint32_t shell = machine.Start("explorer.exe", R"(C:\Windows\explorer.exe)");
    const std::uint32_t lookAlike = machine.Start("explorer.exe", R"(D:\explorer.exe)");
    const std::uint32_t system = 4;
    machine.running.push_back({system, "System"});
    std::unique_ptr<ResidualLookups> lookups;
    // Both kinds of lookups are run against the same fake machine and must give the same answers.
    // The second argument, 0, is passed to both.
    if (table) lookups = std::make_unique<ProcessTable>(machine, 0);
    else lookups = std::make_unique<FreshLookups>(machine, 0);
    EXPECT_FALSE(lookups->ProtectedRuns("absent.exe")) << table;
    // ProtectedRuns ignores letter case and also counts the System pseudo-process. EndChild
    // refuses System, ends the look-alike first, and then returns false because only the shell is
    // left.
    EXPECT_TRUE(lookups->ProtectedRuns("EXPLORER.exe")) << table;
    EXPECT_TRUE(lookups->ProtectedRuns("system")) << table;
    EXPECT_FALSE(lookups->EndChild("System")) << table;
    EXPECT_TRUE(lookups->EndChild("explorer.exe")) << table;
    EXPECT_FALSE(lookups->EndChild("explorer.exe")) << table << ": only the shell is left";
    EXPECT_EQ(machine.attempts, std::vector<std::uint32_t>{lookAlike}) << table;
    (void)shell;
  }
}

// ---------------------------------------------------------------- 结束进程

// The list's command, on the list commands alone.
class ProtectedEndTest : public ::testing::Test {
 protected:
  // The list rig contains a monitor rig, which has to be monitoring as in the leftover pass tests.
  void SetUp() override { rig.monitorRig.StartMonitoring(); }
  void AddRule(const std::string& mainName, const std::string& ruleText) {
    const std::size_t count = rig.rules.Size();
    rig.AddRule({std::to_string(count + 1), "窗口", mainName, ruleText, "", std::to_string(count + 100)});
  }
  std::vector<std::string> Log() const { return LogMessages(rig.log.text); }
  std::string Spared(const std::string& name) const { return text::kLogProtectedSpared + name; }

  fakes::ProcessListRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  fakes::FakeProcesses& processes = desktop.processes;
};


// Ending a protected main program makes no attempt. A dialog with the rule's spelling of the name
// is shown and a spared line is logged.
TEST_F(ProtectedEndTest, EndMainProcessRefusesAProtectedProcessWithAMessage) {
  processes.Start("explorer.exe", R"(C:\Windows\explorer.exe)");
  AddRule("Explorer.exe", "");
  rig.list.Select(0);
  rig.commands.EndMainProcess();
  EXPECT_TRUE(processes.attempts.empty());
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{std::string("message:") + text::kProtectedNotEnded +
                                                             "Explorer.exe"});
  EXPECT_EQ(Log(), std::vector<std::string>{Spared("Explorer.exe")});
}

// Only the look-alike on D: is ended and no dialog is shown. csrss.exe is not running, so its
// command only writes the same log line as a real end.
TEST_F(ProtectedEndTest, EndMainProcessEndsALookAlikeAndANameThatIsNotRunningOnlyLogs) {
  processes.Start("explorer.exe", R"(C:\Windows\explorer.exe)");
  const std::uint32_t lookAlike = processes.Start("explorer.exe", R"(D:\explorer.exe)");
  AddRule("explorer.exe", "");
  AddRule("csrss.exe", "");
  rig.list.Select(0);
  rig.commands.EndMainProcess();
  rig.list.Select(1);
  rig.commands.EndMainProcess();
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{lookAlike});
  EXPECT_TRUE(desktop.dialogs.events.empty());
  EXPECT_EQ(Log(), (std::vector<std::string>{"     主动结束进程 explorer.exe", "     主动结束进程 csrss.exe"}));
}

// ---------------------------------------------------------------- autostart

// A standard user: the machine's Run key refuses every write and delete.
class StandardUserAutostartTest : public ::testing::Test {
 protected:
  // A standard user: not an administrator, and the machine's Run key is locked.
  void SetUp() override {
    desktop.self.admin = false;
    desktop.autostart.machineLocked = true;
  }
  // The box is set first and then the click is handled, so the handler reads the box in its new
  // state.
  void Click(bool nowChecked) {
    desktop.view.SetChecked(CheckBoxId::是否自启, nowChecked);
    rig.settings.OnBoxClicked(CheckBoxId::是否自启);
  }
  bool Ticked() const { return desktop.view.IsChecked(CheckBoxId::是否自启); }
  std::vector<std::string> Log() const { return LogMessages(rig.log.text); }

  fakes::SettingsRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  fakes::FakeAutostartRegistry& registry = desktop.autostart;
};

// Switching on tries the machine key, then the user key. The user value is the quoted program path
// followed directly by -kqx. The box stays ticked, the success message is shown and the user-key
// line is logged. A fresh rig holding only the user value loads with the box ticked.
TEST_F(StandardUserAutostartTest, SwitchingOnFallsBackToTheUsersRunKeyAndSaysSo) {
  Click(true);
  EXPECT_EQ(registry.writes, (std::vector<RunKey>{RunKey::kMachine, RunKey::kUser}));
  EXPECT_FALSE(registry.value.has_value());
  EXPECT_EQ(registry.userValue, "\"C:\\Program Files\\Vantrel\\Vantrel.exe\"-kqx");
  EXPECT_TRUE(Ticked());
  EXPECT_EQ(desktop.dialogs.events,
            std::vector<std::string>{"message:设置开机自启成功，下次开机时，软件将在后台自动运行"});
  EXPECT_EQ(Log(), std::vector<std::string>{text::kLogAutostartOnForUser});

  // The next start reads the box from either key.
  fakes::SettingsRig nextStart;
  fakes::FakeDesktop& next = nextStart.desktop;
  next.autostart.userValue = registry.userValue;
  nextStart.settings.LoadAndApply();
  EXPECT_TRUE(next.view.IsChecked(CheckBoxId::是否自启));
}

// Switching off with only a user value removes it, clears the box, shows success and logs the
// user-key line.
TEST_F(StandardUserAutostartTest, SwitchingOffRemovesTheUsersValue) {
  registry.userValue = "\"C:\\V.exe\"-kqx";
  Click(false);
  EXPECT_FALSE(registry.userValue.has_value());
  EXPECT_FALSE(Ticked());
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"message:取消开机自启成功"});
  EXPECT_EQ(Log(), std::vector<std::string>{text::kLogAutostartOffForUser});
}

// The user value is removed, but the machine value stays, so the box stays ticked. The failure
// message and the failure log line follow.
TEST_F(StandardUserAutostartTest, AMachineValueTheUserCannotRemoveKeepsTheBoxTicked) {
  registry.value = "\"C:\\V.exe\"-kqx";      // set by an administrator
  registry.userValue = "\"C:\\V.exe\"-kqx";  // and by this user
  Click(false);
  EXPECT_TRUE(registry.value.has_value());
  EXPECT_FALSE(registry.userValue.has_value()) << "what the user may remove is removed";
  EXPECT_TRUE(Ticked());
  EXPECT_EQ(desktop.dialogs.events,
            std::vector<std::string>{"message:取消开机自启失败，请以管理员身份运行 或 检查是否被安全软件拦截"});
  EXPECT_EQ(Log(), std::vector<std::string>{"     取消软件自启 失败"});
}

// When both keys refuse the write, the box is cleared and only the failure line is logged.
TEST_F(StandardUserAutostartTest, WhenBothKeysRefuseTheBoxClearsAsBefore) {
  registry.refuseWrite = true;
  Click(true);
  EXPECT_FALSE(Ticked());
  EXPECT_EQ(Log(), std::vector<std::string>{"     设置软件自启 失败"});
}

struct AdminCase {
  const char* what;
  bool machineBefore, userBefore, nowChecked;
  bool machineAfter, userAfter, tickedAfter;
  const char* logLine;
};

TEST(AdministratorAutostart, UsesTheMachineKeyAsBeforeAndRemovesEitherValue) {
  // An administrator writes only the machine key when switching on. Switching off removes the
  // machine value and any user value. When only an earlier user value existed, the user-key off
  // line is logged. The writes are checked only when switching on.
  const AdminCase cases[] = {
      {"on", false, false, true, true, false, true, "     设置软件自启 成功"},
      {"off, machine", true, false, false, false, false, false, "     取消软件自启 成功"},
      {"off, both", true, true, false, false, false, false, "     取消软件自启 成功"},
      {"off, an earlier standard user's value", false, true, false, false, false, false,
       text::kLogAutostartOffForUser},
  };
  for (const AdminCase& c : cases) {
    fakes::SettingsRig r;
    fakes::FakeDesktop& d = r.desktop;
    if (c.machineBefore) d.autostart.value = "m";
    if (c.userBefore) d.autostart.userValue = "u";
    d.view.SetChecked(CheckBoxId::是否自启, c.nowChecked);
    r.settings.OnBoxClicked(CheckBoxId::是否自启);
    EXPECT_EQ(d.autostart.value.has_value(), c.machineAfter) << c.what;
    EXPECT_EQ(d.autostart.userValue.has_value(), c.userAfter) << c.what;
    EXPECT_EQ(d.view.IsChecked(CheckBoxId::是否自启), c.tickedAfter) << c.what;
    EXPECT_EQ(LogMessages(r.log.text), std::vector<std::string>{c.logLine}) << c.what;
    if (c.nowChecked) {
      EXPECT_EQ(d.autostart.writes, std::vector<RunKey>{RunKey::kMachine}) << c.what;
    }
  }
}

}  // namespace
}  // namespace vantrel
