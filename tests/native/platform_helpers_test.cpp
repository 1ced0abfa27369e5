#include <gtest/gtest.h>

#include "platform/command_line.h"
#include "platform/main_layout.h"

namespace vantrel {
namespace {

struct SplitCase {
  const char* commandLine;
  std::vector<std::string> arguments;
};

TEST(SplitArguments, FollowsThePathThenWhiteSpaceRule) {
  const SplitCase cases[] = {
      {R"("C:\Program Files\Vantrel\Vantrel.exe")", {}},
      {R"("C:\Program Files\Vantrel\Vantrel.exe" -kqx)", {"-kqx"}},
      // The autostart value puts the switch right after the closing quote.
      {R"("C:\Program Files\Vantrel\Vantrel.exe"-kqx)", {"-kqx"}},
      {R"(C:\Vantrel.exe -kqx)", {"-kqx"}},
      {R"(C:\Vantrel.exe)", {}},
      {"C:\\Vantrel.exe   \t  ", {}},
      {"\"C:\\Vantrel.exe\" \t-a\t\"b c\"", {"-a", "b c"}},
      {"C:\\Vantrel.exe a\x01" "b\x1f" "c", {"a", "b", "c"}},
      {R"("C:\Vantrel.exe" "")", {""}},
      {R"("C:\Vantrel.exe" a"b c"d)", {"ab cd"}},
      {R"("C:\Vantrel.exe" "unclosed arg)", {"unclosed arg"}},
      {R"("C:\no closing quote -kqx)", {}},
      {"", {}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitArguments(c.commandLine), c.arguments) << c.commandLine;
  }
}

TEST(ScaleForDpi, RoundsToTheNearestPixel) {
  EXPECT_EQ(ScaleForDpi(1070, 96), 1070);
  EXPECT_EQ(ScaleForDpi(1070, 144), 1605);
  EXPECT_EQ(ScaleForDpi(152, 120), 190);
  EXPECT_EQ(ScaleForDpi(25, 120), 31);  // 31.25
  EXPECT_EQ(ScaleForDpi(-1, 192), -2);
  EXPECT_EQ(ScaleForDpi(0, 192), 0);
}

TEST(MainWindowControls, EveryTabButTheFirstThreeListsHasItsControls) {
  int perTab[kTabCount] = {};
  for (const ControlPlace& control : MainWindowControls()) ++perTab[static_cast<int>(control.tab)];
  // lists, log, four labels with six check boxes and our own row of the hook setting (a
  // label and a box), two buttons with the help text, history
  const int expected[kTabCount] = {1, 1, 1, 1, 12, 3, 1};
  for (int tab = 0; tab < kTabCount; ++tab) EXPECT_EQ(perTab[tab], expected[tab]) << "tab " << tab;
}

}  // namespace
}  // namespace vantrel
