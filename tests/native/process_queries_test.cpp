/*
 * Checks the process-name, image-path and window helpers, first on plain strings and then through
 * a fake desktop. The fixture tests start processes and add windows in the fakes, then read the
 * fakes' recorded terminations, actions, waits and clock ticks. The wait tests set a starting tick
 * count and a limit, and expect the clock to end just past that limit. The window fakes keep the
 * order that windows were added, and the tests use that order as z-order.
 */
#include <gtest/gtest.h>

#include "fakes/fake_desktop.h"
#include "platform/process_names.h"
#include "platform/process_queries.h"

namespace vantrel {
namespace {

struct FoldCase {
  const char* name;
  const char* folded;
};

// Only the bytes A to Z change, so characters next to them in ASCII stay as they are, and
// multibyte UTF-8 sequences pass through byte for byte.
TEST(FoldProcessName, LowersAsciiCapitalsOnly) {
  const FoldCase cases[] = {
      {"EXPLORER.EXE", "explorer.exe"},
      {"Foo.EXE", "foo.exe"},
      {"already.exe", "already.exe"},
      {"A-Z_[@]`{.EXE", "a-z_[@]`{.exe"},  // the neighbours of A and Z stay
      {"测试ABC.exe", "测试abc.exe"},
      {"ÄÖÜ.EXE", "ÄÖÜ.exe"},                // only ASCII letters are folded
      {"\xC3\x84Q\xE2\x80\x8BZ", "\xC3\x84q\xE2\x80\x8Bz"},
      {"", ""},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(FoldProcessName(c.name), c.folded) << c.name;
}

// The third argument asks for an exact-case match. The whole string must match, so a missing
// character or a trailing space fails, and non-ASCII capitals never match their lower-case forms.
TEST(ProcessNamesEqual, WholeNamesWithOrWithoutLetterCase) {
  EXPECT_TRUE(ProcessNamesEqual("EXPLORER.EXE", "explorer.exe", false));
  EXPECT_FALSE(ProcessNamesEqual("EXPLORER.EXE", "explorer.exe", true));
  EXPECT_TRUE(ProcessNamesEqual("explorer.exe", "explorer.exe", true));
  EXPECT_FALSE(ProcessNamesEqual("explorer.exe", "explorer.ex", false));
  EXPECT_FALSE(ProcessNamesEqual("explorer.exe", "explorer.exe ", false));
  EXPECT_FALSE(ProcessNamesEqual("ÄPP.exe", "äpp.exe", false));
  EXPECT_TRUE(ProcessNamesEqual("程序A.EXE", "程序a.exe", false));
}

struct PathCase {
  const char* raw;
  const char* rewritten;
};

TEST(RewriteProcessImagePath, SystemRootAndDevicePrefixAtTheStartOnly) {
  const PathCase cases[] = {
      {R"(\SystemRoot\System32\smss.exe)", R"(C:\Windows\System32\smss.exe)"},
      {R"(\??\C:\Windows\system32\csrss.exe)", R"(C:\Windows\system32\csrss.exe)"},
      {R"(C:\Tools\a.exe)", R"(C:\Tools\a.exe)"},
      {R"(C:\Tools\??\a.exe)", R"(C:\Tools\??\a.exe)"},
      {R"(C:\x\??\y\??\a.exe)", R"(C:\x\??\y\??\a.exe)"},
      {R"(\systemroot\System32\smss.exe)", R"(\systemroot\System32\smss.exe)"},  // byte-exact
      {R"(\SystemRootX\a.exe)", R"(C:\WindowsX\a.exe)"},  // the first 11 characters decide
      {R"(\??\)", ""},
      {R"(\SystemRoot)", R"(C:\Windows)"},
      {"", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(RewriteProcessImagePath(c.raw, R"(C:\Windows)"), c.rewritten) << c.raw;
  // An empty root still removes the 11-character prefix, which leaves "\a.exe".
  EXPECT_EQ(RewriteProcessImagePath(R"(\SystemRoot\a.exe)", ""), R"(\a.exe)") << "SystemRoot unset";
}

TEST(RewriteWindowImagePath, RemovesEveryDevicePrefix) {
  const PathCase cases[] = {
      {R"(\??\C:\a.exe)", R"(C:\a.exe)"},
      {R"(C:\Tools\??\a.exe)", R"(C:\Toolsa.exe)"},
      {R"(\??\C:\x\??\a.exe)", R"(C:\xa.exe)"},
      {R"(C:\Tools\a.exe)", R"(C:\Tools\a.exe)"},
      {R"(\SystemRoot\a.exe)", R"(\SystemRoot\a.exe)"},
      {R"(\?\??\?\)", R"(\??\)"},  // one left-to-right scan, as a replace-all does
      {"", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(RewriteWindowImagePath(c.raw), c.rewritten) << c.raw;
}

// Both "\" and "/" count as separators, and a path that ends in a separator gives an empty name.
TEST(FileNameOfPath, TakesWhatFollowsTheLastSeparator) {
  EXPECT_EQ(FileNameOfPath(R"(C:\Program Files\Vantrel\Vantrel.exe)"), "Vantrel.exe");
  EXPECT_EQ(FileNameOfPath("Z:/tmp/x/copy.exe"), "copy.exe");
  EXPECT_EQ(FileNameOfPath("plain.exe"), "plain.exe");
  EXPECT_EQ(FileNameOfPath(R"(C:\dir\)"), "");
}

// Fields not passed here keep the FakeWindow defaults.
fakes::FakeWindow Window(std::uint32_t processId, std::string title, bool visible = true) {
  fakes::FakeWindow window;
  window.processId = processId;
  window.title = std::move(title);
  window.visible = visible;
  return window;
}

// WaitPorts hands the same window fake over as both lookup and inspection, together with the
// desktop's event loop and clock.
class ProcessQueriesTest : public ::testing::Test {
 protected:
  fakes::FakeDesktop desktop;
  // This binds to a member of desktop, so desktop must stay declared above it.
  fakes::FakeProcesses& processes = desktop.processes;
  WindowWaitPorts WaitPorts() {
    return {.lookup = desktop.windows,
            .inspection = desktop.windows,
            .events = desktop.eventLoop,
            .clock = desktop.clock};
  }
};

// The tests expect the process started after first to get id first + 4.
TEST_F(ProcessQueriesTest, FindProcessIdTakesTheFirstInSnapshotOrder) {
  processes.Start("other.exe");
  const std::uint32_t first = processes.Start("explorer.exe");
  processes.Start("EXPLORER.EXE");
  EXPECT_EQ(FindProcessId(processes, "EXPLORER.EXE", false), first);
  // With exact case only the third process, "EXPLORER.EXE", matches.
  EXPECT_EQ(FindProcessId(processes, "EXPLORER.EXE", true), first + 4);
  EXPECT_EQ(FindProcessId(processes, "explorer.exe", true), first);
  EXPECT_EQ(FindProcessId(processes, "explorer", false), 0u);
  // The fourth argument is an id to skip, so the next match in snapshot order is returned.
  EXPECT_EQ(FindProcessId(processes, "explorer.exe", false, first), first + 4) << "own id passed over";
  // The caller's string must come back unchanged, which shows the name is not folded in place.
  const std::string given = "Other.EXE";
  EXPECT_TRUE(ProcessExists(processes, given, false));
  EXPECT_FALSE(ProcessExists(processes, given, true));
  EXPECT_EQ(given, "Other.EXE");
}

// Each call ends only the first match, so two calls end the two processes in start order.
TEST_F(ProcessQueriesTest, TerminateProcessByNameEndsOnlyTheFirst) {
  const std::uint32_t first = processes.Start("child.exe");
  const std::uint32_t second = processes.Start("Child.exe");
  EXPECT_TRUE(TerminateProcessByName(processes, "CHILD.EXE", false));
  EXPECT_EQ(processes.terminated, std::vector<std::uint32_t>{first});
  EXPECT_TRUE(TerminateProcessByName(processes, "child.exe", false));
  EXPECT_EQ(processes.terminated, (std::vector<std::uint32_t>{first, second}));
  EXPECT_FALSE(TerminateProcessByName(processes, "child.exe", false));
  // When no process matches, nothing is terminated, so the attempt count stays at two.
  EXPECT_EQ(processes.attempts.size(), 2u) << "no process, no attempt";
}

// A protected id makes the termination fail. The attempt is still recorded, and the process stays
// listed.
TEST_F(ProcessQueriesTest, TerminateProcessByNameReportsARefusal) {
  const std::uint32_t id = processes.Start("guarded.exe");
  processes.protectedIds.insert(id);
  EXPECT_FALSE(TerminateProcessByName(processes, "guarded.exe", false));
  EXPECT_EQ(processes.attempts, std::vector<std::uint32_t>{id});
  EXPECT_TRUE(ProcessExists(processes, "guarded.exe", false));
}

TEST_F(ProcessQueriesTest, GetProcessImagePathRewritesAndKnowsTheSystemProcess) {
  const std::uint32_t smss = processes.Start("smss.exe", R"(\SystemRoot\System32\smss.exe)");
  const std::uint32_t csrss = processes.Start("csrss.exe", R"(\??\C:\Windows\system32\csrss.exe)");
  const std::uint32_t tool = processes.Start("a.exe", R"(C:\Tools\??\a.exe)");
  const std::uint32_t unreadable = processes.Start("b.exe", "");
  // For the system process the stored path is ignored, and a fixed system32 directory under the
  // root is returned.
  processes.paths[kSystemProcessId] = "never read";
  EXPECT_EQ(GetProcessImagePath(processes, smss), R"(C:\Windows\System32\smss.exe)");
  EXPECT_EQ(GetProcessImagePath(processes, csrss), R"(C:\Windows\system32\csrss.exe)");
  EXPECT_EQ(GetProcessImagePath(processes, tool), R"(C:\Tools\??\a.exe)");
  EXPECT_EQ(GetProcessImagePath(processes, unreadable), "");
  EXPECT_EQ(GetProcessImagePath(processes, kSystemProcessId), R"(C:\Windows\system32\)");
}

// The queued close is handled during the call, which shows the call dispatches pending events.
TEST_F(ProcessQueriesTest, GetWindowImagePathRemovesEveryDevicePrefixAndDispatches) {
  const WindowHandle window = desktop.windows.Add(Window(7, "w"));
  const WindowHandle closing = desktop.windows.Add(Window(8, "closing"));
  processes.windowPaths[window] = R"(\??\C:\x\??\a.exe)";
  desktop.windows.PostClose(closing);
  EXPECT_EQ(GetWindowImagePath(processes, desktop.eventLoop, window), R"(C:\xa.exe)");
  EXPECT_FALSE(desktop.windows.Exists(closing)) << "pending events were dispatched";
  // A handle with no recorded path gives an empty string.
  EXPECT_EQ(GetWindowImagePath(processes, desktop.eventLoop, 0x999), "");
}

// The vector is resized to the window count, so five stale entries shrink to two and then to one.
TEST_F(ProcessQueriesTest, EnumerateTopWindowsReplacesTheListEachTime) {
  desktop.windows.Add({.processId = 1, .threadId = 11, .title = "one", .className = std::string(60, 'C')});
  desktop.windows.Add({.processId = 2, .threadId = 22, .title = "", .className = "Two"});
  std::vector<WindowInfo> list(5);
  EXPECT_EQ(EnumerateTopWindows(desktop.windows, list), 2u);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].title, "one");
  // A 60-character class name comes back as its first 49 characters.
  EXPECT_EQ(list[0].className, std::string(49, 'C'));
  EXPECT_EQ(list[1].processId, 2u);
  EXPECT_EQ(list[1].threadId, 22u);
  EXPECT_EQ(list[1].title, "");
  // Removes the first window straight from the fake, so the next enumeration must drop its entry.
  desktop.windows.windows.erase(desktop.windows.windows.begin());
  EXPECT_EQ(EnumerateTopWindows(desktop.windows, list), 1u);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].className, "Two");
}

// The hidden window and the other process's window are skipped. "shown" wins over "below" because
// it comes first, and since it is found at once there is no wait.
TEST_F(ProcessQueriesTest, WaitForProcessWindowTakesTheFirstVisibleWindowInZOrder) {
  const std::uint32_t id = processes.Start("app.exe");
  desktop.windows.Add(Window(id, "hidden", false));
  desktop.windows.Add(Window(id + 4, "someone else's"));
  const WindowHandle shown = desktop.windows.Add(Window(id, "shown"));
  desktop.windows.Add(Window(id, "below"));
  EXPECT_EQ(WaitForProcessWindow(WaitPorts(), id, 1000), shown);
  EXPECT_TRUE(desktop.eventLoop.waited.empty());
}

TEST_F(ProcessQueriesTest, WaitForProcessWindowGivesUpAtItsLimit) {
  const std::uint32_t id = processes.Start("app.exe");
  desktop.windows.Add(Window(id, "tray only", false));
  // Starting at 5000 with a 1500 limit, the clock must end between 6500 and 6600.
  desktop.clock.ticks = 5000;
  EXPECT_EQ(WaitForProcessWindow(WaitPorts(), id, 1500), 0u);
  EXPECT_GE(desktop.clock.ticks, 6500u);
  EXPECT_LE(desktop.clock.ticks, 6600u) << "no wait beyond the limit";
  for (int wait : desktop.eventLoop.waited) EXPECT_GT(wait, 0) << "each round sleeps, never spins";
  // With a zero limit, the call returns 0 instead of waiting for a window.
  EXPECT_EQ(WaitForProcessWindow(WaitPorts(), id, 0), 0u);
}

TEST_F(ProcessQueriesTest, WaitForProcessWindowSeesAWindowThatAppearsWhileItWaits) {
  const std::uint32_t id = processes.Start("app.exe");
  const WindowHandle window = desktop.windows.Add(Window(id, "late", false));
  // The first dispatch makes the hidden window visible, so exactly one wait comes before it is
  // found.
  desktop.eventLoop.duringDispatch = [&] {
    for (auto& w : desktop.windows.windows) w.visible = true;
  };
  EXPECT_EQ(WaitForProcessWindow(WaitPorts(), id, 1500), window);
  EXPECT_EQ(desktop.eventLoop.waited.size(), 1u);
}

// kNoSuchProcess means no process has the name, and it is returned without any wait. A process
// that has no visible window yields 0 instead.
TEST_F(ProcessQueriesTest, FindProcessWindowTellsNoProcessFromNoWindow) {
  EXPECT_EQ(FindProcessWindow(processes, WaitPorts(), "app.exe", 1500), kNoSuchProcess);
  EXPECT_TRUE(desktop.eventLoop.waited.empty());
  const std::uint32_t self = processes.Start("App.exe");
  const std::uint32_t other = processes.Start("app.exe");
  const WindowHandle mine = desktop.windows.Add(Window(self, "mine"));
  const WindowHandle theirs = desktop.windows.Add(Window(other, "theirs"));
  // The name match ignores case here, so skipping self falls through to the other process's
  // window.
  EXPECT_EQ(FindProcessWindow(processes, WaitPorts(), "APP.EXE", 1500, self), theirs);
  EXPECT_EQ(FindProcessWindow(processes, WaitPorts(), "APP.EXE", 1500), mine);
  EXPECT_EQ(FindProcessWindow(processes, WaitPorts(), "app.exe", 1500, other), mine);
}

// Both 0 and kNoSuchProcess do nothing. A real handle records one action, with the handle written
// in decimal.
TEST_F(ProcessQueriesTest, ActivateWindowLeavesNoWindowAlone) {
  ActivateWindow(desktop.windows, 0);
  ActivateWindow(desktop.windows, kNoSuchProcess);
  EXPECT_TRUE(desktop.windows.actions.empty());
  ActivateWindow(desktop.windows, 0x10010);
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"activate " + std::to_string(0x10010)});
}

}  // namespace
}  // namespace vantrel
