#include <gtest/gtest.h>

#include <array>

#include "app/list_columns.h"
#include "platform/column_fit.h"
#include "platform/geometry.h"
#include "platform/main_layout.h"

namespace vantrel {
namespace {

// The main window at 144 DPI is 1605 x 855: on a 1280 x 1024 screen it used to open at
// x = -162, its title and first columns off the screen.
TEST(WindowPlacement, AWindowIsMovedAndShrunkIntoTheWorkArea) {
  const ScreenRect screen{0, 0, 1280, 1024};
  const ScreenRect withTaskbar{0, 0, 1280, 984};
  struct Case {
    const char* name;
    ScreenRect window, area, expected;
  } cases[] = {
      {"inside: left where the user put it", {100, 50, 600, 450}, screen, {100, 50, 600, 450}},
      {"past the left edge", {-162, 84, 1443, 939}, screen, {0, 84, 1280, 939}},
      {"past the right and bottom edges", {1000, 900, 1400, 1100}, screen, {880, 824, 1280, 1024}},
      {"above the top edge", {10, -40, 410, 260}, screen, {10, 0, 410, 300}},
      {"wider and higher than the area", {-50, -50, 2000, 1500}, withTaskbar, {0, 0, 1280, 984}},
      {"on a second monitor to the left", {-1500, 100, -700, 700}, {-1920, 0, 0, 1040}, {-1500, 100, -700, 700}},
      {"half on a second monitor's work area", {-300, 100, 500, 700}, {-1920, 0, 0, 1040}, {-800, 100, 0, 700}},
      {"a work area that does not start at 0", {0, 0, 400, 300}, {0, 40, 1280, 1024}, {0, 40, 400, 340}},
  };
  for (const Case& c : cases) {
    const ScreenRect fitted = FitInside(c.window, c.area);
    EXPECT_EQ(fitted, c.expected) << c.name << ": " << fitted.left << "," << fitted.top << "," << fitted.right << ","
                                  << fitted.bottom;
  }
}

TEST(WindowPlacement, AWindowIsCentredInTheWorkAreaAndShrunkWhenLarger) {
  struct Case {
    const char* name;
    int width, height;
    ScreenRect area, expected;
  } cases[] = {
      {"96 DPI on 1280 x 800", 1070, 570, {0, 0, 1280, 800}, {105, 115, 1175, 685}},
      {"144 DPI on 1280 x 1024", 1605, 855, {0, 0, 1280, 1024}, {0, 84, 1280, 939}},
      {"192 DPI on 1280 x 1024: both ways", 2140, 1140, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
      {"a taskbar on the left", 1070, 570, {60, 0, 1920, 1080}, {455, 255, 1525, 825}},
  };
  for (const Case& c : cases) {
    const ScreenRect placed = CentredIn(c.width, c.height, c.area);
    EXPECT_EQ(placed, c.expected) << c.name << ": " << placed.left << "," << placed.top << "," << placed.right << ","
                                  << placed.bottom;
  }
}

// A window shrunk to a small screen shows its lists whole, with their scroll bars, instead
// of cutting them off at its edge; a maximised one gives them the room it gained.
TEST(WindowPlacement, ListsAndTextsFollowTheWindowSizeTheRestKeepsItsPlace) {
  const Rect list{0, 30, 1598, 750};
  struct Case {
    ControlKind kind;
    Rect place;
    int dx, dy;
    Rect expected;
  } cases[] = {
      {ControlKind::ListView, list, 0, 0, list},
      {ControlKind::ListView, list, -325, 0, {0, 30, 1273, 750}},
      {ControlKind::LogEdit, list, 400, 200, {0, 30, 1998, 950}},
      {ControlKind::TextEdit, {-2, 195, 1599, 585}, -325, -10, {-2, 195, 1274, 575}},
      {ControlKind::ListView, {0, 30, 100, 50}, -325, -100, {0, 30, 0, 0}},
      {ControlKind::CheckBox, {150, 75, 714, 38}, -325, 200, {150, 75, 714, 38}},
      {ControlKind::Label, {45, 75, 90, 38}, 400, 0, {45, 75, 90, 38}},
      {ControlKind::Button, {375, 75, 300, 75}, -325, -10, {375, 75, 300, 75}},
  };
  for (const Case& c : cases) {
    const Rect r = PlaceForWindowSize(c.kind, c.place, c.dx, c.dy);
    EXPECT_EQ((std::array{r.left, r.top, r.width, r.height}),
              (std::array{c.expected.left, c.expected.top, c.expected.width, c.expected.height}))
        << static_cast<int>(c.kind) << " " << c.dx << "," << c.dy;
  }
  const Rect bar = StatusBarForWindowSize({0, 765, 1566, 30}, -325, 100);
  EXPECT_EQ((std::array{bar.left, bar.top, bar.width, bar.height}), (std::array{0, 865, 1241, 30}))
      << "the status bar keeps its height and stays at the bottom";
  const Rect tab = TabControlForWindowSize({0, 0, 1836, 782}, -325, 100);
  EXPECT_EQ((std::array{tab.width, tab.height}), (std::array{1511, 882}));
}

TEST(WindowPlacement, PlacesAreCutAtTheClientsEdgeAndAboveTheStatusBar) {
  // At 96 DPI the client area of the 1070 x 570 window is about 1054 x 531, the status bar
  // 20 high at its bottom: the lists' 1065 x 500 from y = 20 reached past both.
  const Rect list = WithinClient({0, 20, 1065, 500}, 1054, 511);
  EXPECT_EQ((std::array{list.left, list.top, list.width, list.height}), (std::array{0, 20, 1054, 491}));
  const Rect inside = WithinClient({150, 75, 300, 30}, 1054, 511);
  EXPECT_EQ((std::array{inside.width, inside.height}), (std::array{300, 30})) << "what fits is left alone";
  const Rect beyond = WithinClient({1100, 600, 50, 50}, 1054, 511);
  EXPECT_EQ((std::array{beyond.width, beyond.height}), (std::array{0, 0})) << "never below zero";
}

// Every list's columns at 96 and 144 DPI in the width the list has: together no wider
// than it, the narrow ones as set, the wide ones in proportion.
TEST(ColumnFit, TheWideColumnsShareWhatTheNarrowOnesLeave) {
  struct Case {
    const char* name;
    TableModel table;
  } cases[] = {{"弹窗拦截列表", MakePopupRuleTable()}, {"进程列表", MakeProcessRuleTable()},
               {"程序终结列表", MakeResidualTable()}};
  for (const Case& c : cases) {
    for (const int dpi : {96, 144}) {
      const auto scale = [dpi](int v) { return v * dpi / 96; };
      std::vector<int> widths;
      for (const TableColumn& column : c.table.Columns()) widths.push_back(scale(column.width));
      const int available = scale(1054) - scale(17) - 4;  // the list's client width, a vertical bar kept
      const std::vector<int> fitted = FitColumns(widths, available, scale(100), scale(40));
      ASSERT_EQ(fitted.size(), widths.size()) << c.name;
      int total = 0;
      for (std::size_t i = 0; i < fitted.size(); ++i) {
        total += fitted[i];
        if (widths[i] <= scale(100)) EXPECT_EQ(fitted[i], widths[i]) << c.name << " column " << i;
        else EXPECT_GE(fitted[i], scale(40)) << c.name << " column " << i;
      }
      EXPECT_LE(total, available) << c.name << " at " << dpi;
      EXPECT_GT(total, available - static_cast<int>(fitted.size())) << c.name << ": the width is used, not left over";
    }
  }
  const std::vector<int> set = {50, 200, 400, 0, 80};
  EXPECT_EQ(FitColumns(set, 1330, 100, 40), (std::vector<int>{50, 400, 800, 0, 80})) << "a wider list: they grow";
  EXPECT_EQ(FitColumns(set, 200, 100, 40), (std::vector<int>{50, 40, 46, 0, 80})) << "too narrow: the least, then a bar";
}

}  // namespace
}  // namespace vantrel
