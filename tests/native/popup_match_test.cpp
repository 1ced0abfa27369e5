#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "popup/popup_match.h"
#include "popup/popup_monitor.h"
#include "app/list_columns.h"
#include "fakes/rule_fixtures.h"

namespace vantrel {

using namespace fixtures;
namespace {

using fakes::FakeWindow;

// Z order, top first: several windows of one class, untitled ones, titles that differ
// only in letter case (ASCII, Latin-1, Cyrillic, full-width), one literally titled
// 未知窗口, a child window and a hidden one.
std::vector<FakeWindow> Desktop() {
  std::vector<FakeWindow> w = {
      {0, 1, 1, "Other", "Plain", {0, 0, 200, 100}},
      {0, 1, 1, "Ad Window", "AdClass", {0, 0, 401, 300}},
      {0, 1, 1, "Ad Window", "AdClass", {0, 0, 400, 300}},
      {0, 1, 1, "", "AdClass", {0, 0, 400, 300}},
      {0, 1, 1, "广告 🎉", "广告类", {10, 10, 410, 310}},
      {0, 1, 1, "ÄRGER Привет", "Klasse"},
      {0, 1, 1, "ärger привет", "KLASSE"},
      {0, 1, 1, "未知窗口", "Named"},
      {0, 1, 1, "", "Untitled2"},
      {0, 1, 1, "Ａｄ", "FullWidth"},
      {0, 1, 1, "straße", "Street"},
      {0, 1, 1, "Ad Window", "ChildOnly"},
      {0, 1, 1, "Hidden", "AdClass"},
      {0, 1, 1, "ad window", "adclass"},
  };
  w[11].child = true;
  w[11].parent = 0x10010;
  w[12].visible = false;
  return w;
}

const std::vector<std::string> kTitleCells = {"", "未知窗口", "Ad Window", "AD WINDOW", "ad window", "Ad", "Ad Window ",
                                              "广告 🎉", "ärger привет", "ÄRGER ПРИВЕТ", "ａｄ", "STRASSE", "STRAßE",
                                              "Hidden", "Other", "Missing"};
const std::vector<std::string> kClassCells = {"", "AdClass", "ADCLASS", "广告类", "Klasse", "Named", "Untitled2",
                                              "fullwidth", "ChildOnly", "Plain", "street", "Missing", "Ad"};

PopupRules RulesOfEveryPair() {
  std::vector<PopupRule> rules;
  for (const std::string& title : kTitleCells)
    for (const std::string& className : kClassCells) rules.push_back(Popup({title, className, "0 x 0", "关闭", ""}));
  return ListOf(std::move(rules));
}

// What a rule of these title and class cells asks for.
PopupLookup LookupOfCells(const std::string& title, const std::string& className) {
  return LookupOf(Popup({title, className, "0 x 0", "关闭", ""}));
}

// Every rule's window as one walk of the desktop finds it equals what its own look-up
// finds, on the whole desktop and on every desktop left after closing windows from the
// top (so the first match in Z order moves down), down to an empty one.
TEST(PopupMatchTest, OneWalkFindsWhatEveryRulesOwnLookUpFinds) {
  const PopupRules rules = RulesOfEveryPair();
  const std::vector<FakeWindow> all = Desktop();
  int comparedWithAWindow = 0;
  for (std::size_t removed = 0; removed <= all.size(); ++removed) {
    fakes::FakeWindows windows;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const WindowHandle handle = windows.Add(all[i]);
      if (i < removed) windows.Remove(handle);
    }
    PopupRuleIndex index;
    index.Update(rules, windows);
    std::map<std::size_t, WindowHandle> indexed;
    for (const RuleWindow& found : index.Match(windows.TopWindowNames(), windows)) {
      EXPECT_TRUE(indexed.emplace(found.row, found.window).second) << "row " << found.row << " answered twice";
    }
    for (std::size_t row = 0; row < rules.Size(); ++row) {
      const WindowHandle reference = FindRuleWindow(windows, LookupOf(rules[row]));
      const auto found = indexed.find(row);
      const PopupValues cells = ValuesOf(rules[row]);
      EXPECT_EQ(found == indexed.end() ? 0 : found->second, reference)
          << "title \"" << cells[0] << "\", class \"" << cells[1] << "\", " << removed
          << " windows closed from the top";
      comparedWithAWindow += reference != 0;
    }
  }
  // The table is only worth its name when most rules find something somewhere.
  EXPECT_GT(comparedWithAWindow, 300);
}

struct FindCase {
  const char* name;
  std::string title, className;
  int expected;  // index into Desktop(), -1 for none
};

// What the look-up finds, spelled out for the cases that decide a user's rule.
TEST(PopupMatchTest, WhatARuleFinds) {
  const FindCase cases[] = {
      {"first of several windows of one class", "", "AdClass", 1},
      {"未知窗口 finds the first untitled window of the class", "未知窗口", "AdClass", 3},
      // Neither names what the rule is for: the first untitled or first window of the
      // desktop may be the taskbar or the desktop itself.
      {"未知窗口 alone finds nothing", "未知窗口", "", -1},
      {"a window titled 未知窗口 is not untitled", "未知窗口", "Named", -1},
      {"both cells empty find nothing", "", "", -1},
      {"a trailing blank counts", "Ad Window ", "", -1},
      {"no partial title", "Ad", "AdClass", -1},
      {"no partial class", "Ad Window", "Ad", -1},
      {"a child window is not on the desktop", "", "ChildOnly", -1},
      {"a hidden window is found", "Hidden", "", 12},
      {"title of one window, class of another", "Other", "AdClass", -1},
  };
  const std::vector<FakeWindow> all = Desktop();
  for (const FindCase& c : cases) {
    fakes::FakeWindows windows;
    std::vector<WindowHandle> handles;
    for (const FakeWindow& w : all) handles.push_back(windows.Add(w));
    const PopupRules rules = ListOf(PopupRulesOf({{c.title, c.className, "0 x 0", "关闭", ""}}));
    PopupRuleIndex index;
    index.Update(rules, windows);
    const std::vector<RuleWindow> found = index.Match(windows.TopWindowNames(), windows);
    const WindowHandle expected = c.expected < 0 ? 0 : handles[static_cast<std::size_t>(c.expected)];
    EXPECT_EQ(found.empty() ? 0 : found.front().window, expected) << c.name;
    EXPECT_EQ(FindRuleWindow(windows, LookupOfCells(c.title, c.className)), expected) << c.name << " (reference)";
  }
}

// Which letters the system folds is the system's (test_popups.py checks it under Wine);
// here ASCII lowering stands in, and the rows check that both sides are folded alike.
std::string LowerAscii(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

struct WindowCase {
  const char* name;
  PopupValues rule;  // title, class, size, action, source
  std::string className, title;
  std::optional<WindowRect> rect;
  bool matches;
};

TEST(PopupMatchTest, ARuleAgainstOneWindow) {
  const WindowRect ad{100, 50, 500, 350};  // 400 x 300
  const WindowCase cases[] = {
      {"class and title as stored, any size", {"Ad Window", "AdClass", "0 x 0", "关闭"}, "AdClass", "Ad Window", ad, true},
      {"texts equal once folded", {"ad WINDOW", "ADCLASS", "0 x 0", "关闭"}, "AdClass", "Ad Window", ad, true},
      {"texts that differ once folded", {"Ad Windows", "AdClass", "0 x 0", "关闭"}, "AdClass", "Ad Window", ad, false},
      {"empty title cell: any title", {"", "AdClass", "0 x 0", "关闭"}, "AdClass", "anything", ad, true},
      {"empty class cell: any class", {"Ad Window", "", "0 x 0", "关闭"}, "Other", "Ad Window", ad, true},
      {"both cells empty: no window", {"", "", "0 x 0", "关闭"}, "Other", "", ad, false},
      {"未知窗口 and no class: no window", {"未知窗口", "", "0 x 0", "关闭"}, "Other", "", ad, false},
      {"未知窗口 takes an untitled window", {"未知窗口", "AdClass", "0 x 0", "关闭"}, "AdClass", "", ad, true},
      {"未知窗口 leaves a titled one", {"未知窗口", "AdClass", "0 x 0", "关闭"}, "AdClass", "Ad", ad, false},
      {"a window titled 未知窗口 is not untitled", {"未知窗口", "", "0 x 0", "关闭"}, "Named", "未知窗口", ad, false},
      {"no partial title", {"Ad", "AdClass", "0 x 0", "关闭"}, "AdClass", "Ad Window", ad, false},
      {"no partial class", {"Ad Window", "Ad", "0 x 0", "关闭"}, "AdClass", "Ad Window", ad, false},
      {"a trailing blank counts", {"Ad Window ", "", "0 x 0", "关闭"}, "AdClass", "Ad Window", ad, false},
      {"non-ASCII texts as stored", {"广告 🎉", "广告类", "0 x 0", "关闭"}, "广告类", "广告 🎉", ad, true},
      {"the outer size, wherever the window is", {"", "AdClass", "400 x 300", "关闭"}, "AdClass", "", ad, true},
      {"another size", {"", "AdClass", "401 x 300", "关闭"}, "AdClass", "", ad, false},
      {"the size text is exact", {"", "AdClass", "400x300", "关闭"}, "AdClass", "", ad, false},
      {"a size, and no rectangle to read", {"", "AdClass", "400 x 300", "关闭"}, "AdClass", "", std::nullopt, false},
      {"any size, and no rectangle to read", {"", "AdClass", "0 x 0", "关闭"}, "AdClass", "", std::nullopt, true},
      {"the action does not decide", {"", "AdClass", "0 x 0", "隐藏"}, "AdClass", "", ad, true},
  };
  for (const WindowCase& c : cases)
    EXPECT_EQ(RuleMatchesWindow(Popup(c.rule), c.className, c.title, c.rect, LowerAscii), c.matches) << c.name;
}

// The index and the plain look-up agree with the rule-against-one-window reading: the
// window a row finds is one the rule takes, and no window above it is.
TEST(PopupMatchTest, TheWindowARowFindsIsTheTopmostTheRuleTakes) {
  const PopupRules rules = RulesOfEveryPair();
  fakes::FakeWindows windows;
  for (const FakeWindow& w : Desktop()) windows.Add(w);
  const std::vector<TopWindowName> desktop = windows.TopWindowNames();
  const FoldText fold = [&](const std::string& text) { return windows.FoldCase(text); };
  PopupRuleIndex index;
  index.Update(rules, windows);
  std::map<std::size_t, WindowHandle> found;
  for (const RuleWindow& match : index.Match(desktop, windows)) found[match.row] = match.window;
  for (std::size_t row = 0; row < rules.Size(); ++row) {
    const PopupRule& rule = rules[row];
    WindowHandle topmost = 0;
    for (const TopWindowName& w : desktop)
      if (RuleMatchesWindow(rule, w.className, w.title, windows.Rect(w.window), fold)) {
        topmost = w.window;
        break;
      }
    EXPECT_EQ(found.contains(row) ? found[row] : 0, topmost)
        << "title \"" << ValuesOf(rule)[0] << "\", class \"" << ValuesOf(rule)[1] << "\"";
  }
}

TEST(PopupMatchTest, ChangedRulesAreReadAgainAndRowsComeInListOrder) {
  fakes::FakeWindows windows;
  const WindowHandle a = windows.Add({0, 1, 1, "A", "ClassA"});
  const WindowHandle b = windows.Add({0, 1, 1, "B", "ClassB"});
  PopupRules rules = ListOf(PopupRulesOf({{"B", "", "0 x 0", "关闭", ""},
                                          {"", "ClassA", "0 x 0", "关闭", ""},
                                          {"Missing", "", "0 x 0", "关闭", ""}}));
  PopupRuleIndex index;
  index.Update(rules, windows);
  auto found = index.Match(windows.TopWindowNames(), windows);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].row, 0u);
  EXPECT_EQ(found[0].window, b);
  EXPECT_EQ(found[1].row, 1u);
  EXPECT_EQ(found[1].window, a);

  std::vector<PopupRule> changed = rules.All();
  changed[2].title = "a";  // the third rule now asks for window A
  rules.Replace(std::move(changed));
  index.Update(rules, windows);
  found = index.Match(windows.TopWindowNames(), windows);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[2].row, 2u);
  EXPECT_EQ(found[2].window, a);

  PopupRules other;  // another list, even at the same revision
  other.Replace(PopupRulesOf({{"Missing", "", "0 x 0", "关闭", ""}, {"Missing", "", "0 x 0", "关闭", ""}}));
  while (other.Revision() < rules.Revision()) other.Replace(other.All());
  index.Update(other, windows);
  EXPECT_TRUE(index.Match(windows.TopWindowNames(), windows).empty());
}

// The pass over many rules: one walk of the desktop, no look-up per rule, and the first
// matching rule acts, once; a later rule that takes the same window goes on to the next.
TEST(PopupMatchTest, APassOverAThousandRulesWalksTheDesktopOnce) {
  fakes::PopupMonitorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  rig.forceClose.on = false;
  for (int i = 0; i < 30; ++i) desktop.windows.Add({0, 1, 1, "window " + std::to_string(i), "Class" + std::to_string(i)});
  const WindowHandle target = desktop.windows.Add({0, 1, 1, "Ad", "AdClass"});
  std::vector<PopupRule> rules;
  for (int i = 0; i < 1000; ++i)
    rules.push_back(Popup({i == 500 || i == 999 ? "ad" : "rule " + std::to_string(i), i == 999 ? "ADCLASS" : "",
                           "0 x 0", "关闭", ""}, 1));
  rig.rules.Replace(std::move(rules));
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.windows.walks, 1);
  EXPECT_EQ(desktop.windows.lookups, 0);
  const std::string close = "close " + std::to_string(target);
  EXPECT_EQ(desktop.windows.actions, (std::vector<std::string>{close}));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
}

// A row whose window an earlier row of the same pass sent to its force-close goes on to
// the next window it matches, as its own look-up past the pending one would; the rows
// after it are matched again against the pass's one walk of the desktop, without that window.
TEST(PopupMatchTest, ARowWhoseWindowAnEarlierRowJustClosedActsOnItsNextMatch) {
  fakes::PopupMonitorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  rig.monitor.StartCounting();
  rig.forceClose.on = true;
  const WindowHandle first = desktop.windows.Add({0, 1, 1, "Ad", "AdClass", {0, 0, 400, 300}, true, true});
  const WindowHandle second = desktop.windows.Add({0, 1, 1, "Ad", "AdClass", {0, 0, 400, 300}, true, true});
  const WindowHandle other = desktop.windows.Add({0, 1, 1, "Other", "OtherClass"});
  rig.AddRule({"1", "", "AdClass", "0 x 0", "关闭", "", "", "1"});
  rig.AddRule({"2", "Ad", "", "0 x 0", "关闭", "", "", "2"});
  rig.AddRule({"3", "Other", "", "0 x 0", "隐藏", "", "", "3"});
  rig.monitor.RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions,
            (std::vector<std::string>{"close " + std::to_string(first), "close " + std::to_string(second),
                                      "hide " + std::to_string(other)}));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 3u);
  EXPECT_EQ(desktop.windows.walks, 1) << "matched again without walking the desktop again";
}

}  // namespace
}  // namespace vantrel
