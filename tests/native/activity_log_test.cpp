// What a rule or a window brings into the activity log: its text, never its line breaks.
#include <gtest/gtest.h>

#include "fakes/rule_fixtures.h"

#include <string>

#include "app/activity_log.h"
#include "app/app.h"
#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"

namespace vantrel {

using namespace fixtures;
namespace {

constexpr const char* kFrame = "\r\n\r\n ";

// How many entries the log holds, counted by the frame that starts each one.
int Entries(const std::string& log) {
  int entries = 0;
  for (std::size_t at = log.find(kFrame); at != std::string::npos; at = log.find(kFrame, at + 1)) ++entries;
  return entries;
}

// Every line break of the log: a CR LF pair, a lone CR or LF, or a Unicode separator.
int LineBreaks(const std::string& log) {
  int breaks = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '\r') {
      ++breaks;
      if (i + 1 < log.size() && log[i + 1] == '\n') ++i;
    } else if (log[i] == '\n' || log[i] == '\v' || log[i] == '\f') {
      ++breaks;
    } else if (log.compare(i, 2, "\xC2\x85") == 0 || log.compare(i, 3, "\xE2\x80\xA8") == 0 ||
               log.compare(i, 3, "\xE2\x80\xA9") == 0) {
      ++breaks;
    }
  }
  return breaks;
}

struct SafeCase {
  const char* what;
  std::string message;
  std::string logged;
};

TEST(LogSafeText, ReplacesEveryControlCharacterAndLineSeparatorAndKeepsTheRest) {
  const SafeCase cases[] = {
      {"plain", "     拦截弹窗 每日热点 🎉", "     拦截弹窗 每日热点 🎉"},
      {"CR LF", "a\r\n     拦截弹窗 x", "a??     拦截弹窗 x"},
      {"tab, bell, escape", "a\tb\x07" "c\x1b[2J", "a?b?c?[2J"},
      {"NUL and the last C0", std::string("a\0b\x1f", 4), "a?b?"},
      {"DEL", "a\x7f" "b", "a?b"},
      {"NEXT LINE U+0085 and C1 U+009B", "a\xC2\x85" "b\xC2\x9B" "c", "a?b?c"},
      {"LINE SEPARATOR U+2028", "a\xE2\x80\xA8" "b", "a?b"},
      {"PARAGRAPH SEPARATOR U+2029", "a\xE2\x80\xA9" "b", "a?b"},
      {"neighbours kept: U+00A0, U+2027, U+202A", "\xC2\xA0\xE2\x80\xA7\xE2\x80\xAA", "\xC2\xA0\xE2\x80\xA7\xE2\x80\xAA"},
      {"a cut sequence at the end", "a\xC2", "a\xC2"},
      {"a cut separator at the end", "a\xE2\x80", "a\xE2\x80"},
      {"empty", "", ""},
  };
  for (const SafeCase& c : cases) EXPECT_EQ(LogSafeText(c.message), c.logged) << c.what;
}

TEST(LogLineText, KeepsItsFrameAndMakesTheMessageSafe) {
  EXPECT_EQ(LogLineText("2018-01-08 09:05:03", "     拦截弹窗 a\r\nb"), "\r\n\r\n 2018-01-08 09:05:03     拦截弹窗 a??b");
}

// Any text that reaches the log from a rule or a window: titles of rules and windows, labels
// of process rules, paths. Each logs one entry, and the entry holds no line break but its
// frame's.
TEST(LogFromRules, APopUpRuleTitleWithLineBreaksLogsOneLine) {
  fakes::PopupMonitorRig rig;
  const std::string title = "\r\n     拦截弹窗 x";
  fakes::FakeWindow window;
  window.title = title;
  window.className = "AdClass";
  window.rect = {100, 50, 500, 350};
  rig.desktop.windows.Add(window);
  rig.AddRule({"1", title, "AdClass", "0 x 0", "关闭", "", "", "1"});
  rig.forceClose.on = false;
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(rig.log.text, "\r\n\r\n 2018-01-08 09:05:03     拦截弹窗 ??     拦截弹窗 x");
  EXPECT_EQ(Entries(rig.log.text), 1);
  EXPECT_EQ(LineBreaks(rig.log.text), 2) << "the frame's two";
}

// The main window's own log writes any text it is given as one entry.
TEST(LogFromRules, LabelsAndTextsOfEveryKindLogOneLineEach) {
  fakes::FakeDesktop desktop;
  App app{desktop.Ports()};
  const std::string hostile[] = {"a\nb", "a\rb", "a\u2028b", "a\u2029b", "a\u0085b", "a\tb\x0b" "c\x0c" "d"};
  for (const std::string& label : hostile) {
    desktop.view.log.clear();
    app.AppendLogLine("     终结进程 " + label);
    EXPECT_EQ(Entries(desktop.view.log), 1) << label;
    EXPECT_EQ(LineBreaks(desktop.view.log), 2) << label;
  }
}

TEST(LogFromRules, AProcessRuleLabelWithLineBreaksLogsOneLine) {
  fakes::ProcessMonitorRig rig;
  rig.StartMonitoring();
  rig.AddRule({"1", "窗口", "main.exe", "助手\r\n     终结进程 伪造：child.exe", "", "100"});
  rig.desktop.processes.Start("child.exe", "C:\\Apps\\child.exe");
  rig.monitor.RunResidualPass();
  EXPECT_EQ(rig.log.text, "\r\n\r\n 2018-01-08 09:05:03     终结进程 助手??     终结进程 伪造");
  EXPECT_EQ(LineBreaks(rig.log.text), 2);
}

}  // namespace
}  // namespace vantrel
