// The pop-up editor's choice of match kind, its live count of the windows a rule would act
// on, and the question before a rule that reaches more than one program is stored.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/editor_rigs.h"
#include "popup/match_preview.h"

namespace vantrel {
namespace {

using fakes::FakePopupEditorView;

// The editor on its rig. The desktop holds two programs that share a window class, as every
// Chromium-based program does, and a window of that class in the program itself.
class EditorMatchTest : public ::testing::Test {
 protected:
  // The desktop holds three shared-class windows of news.exe (two dated titles and the settings
  // window) and one of chat.exe. It also holds one of the program itself and a news.exe window of
  // another class with the same title. With the class kept, "今日热点 *" counts 3: the two news titles
  // and the chat one. Our own window and the other class drop out.
  void SetUp() override {
    fakes::FakeDesktop& desktop = rig.desktop;
    const std::uint32_t news = desktop.processes.Start("news.exe", kNews);
    const std::uint32_t chat = desktop.processes.Start("chat.exe", kChat);
    desktop.self.processId = desktop.processes.Start("Vantrel.exe", "C:\\Program Files\\Vantrel\\Vantrel.exe");
    today = Window(news, "今日热点 12月13日", kNews);
    Window(news, "今日热点 12月14日", kNews);
    Window(news, "设置", kNews);
    Window(chat, "今日热点 群聊", kChat);
    // The program's own window is given no path, so it has no entry in windowPaths.
    Window(desktop.self.processId, "今日热点 ours", "");
    desktop.windows.Add({0, news, 1, "今日热点 12月13日", "OtherClass"});
  }

  // Adds a window of the shared class, sized 400 x 300. The process path is recorded only when one
  // is given.
  WindowHandle Window(std::uint32_t process, const std::string& title, const std::string& path) {
    const WindowHandle window = rig.desktop.windows.Add({0, process, 1, title, kSharedClass, {0, 0, 400, 300}});
    if (!path.empty()) rig.desktop.processes.windowPaths[window] = path;
    return window;
  }
  void RunEditor(const std::function<void(PopupEditorEvents&, FakePopupEditorView&)>& script,
                 const PopupRule* opened = nullptr, EditorMode mode = EditorMode::kAdd) {
    rig.Run(script, opened, {.mode = mode});
  }
  void Capture(PopupEditorEvents& editor, WindowHandle window) { rig.Capture(editor, window); }
  std::vector<PopupRule> Stored() { return rig.Stored(); }

  static constexpr const char* kSharedClass = "Chrome_WidgetWin_1";
  static constexpr const char* kNews = "C:\\Program Files\\News\\news.exe";
  static constexpr const char* kChat = "C:\\Program Files\\Chat\\chat.exe";

  fakes::PopupEditorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  // The window the tests capture. Its size and title are what exact matching and the size box come
  // back to.
  WindowHandle today = 0;
};

TEST_F(EditorMatchTest, TheCountFollowsTheKindAndThePatternAsItIsTyped) {
  // A single No answers the add question at close, so nothing from this test is stored.
  desktop.dialogs.answers = {false};
  RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    EXPECT_EQ(view.matchCount, "") << "nothing captured, nothing to count";
    EXPECT_EQ(view.choice, PopupMatchChoice::kExact);
    EXPECT_FALSE(view.titleEditable);

    Capture(editor, today);
    // Exact matching counts 1 even though a window of another class has the same title.
    EXPECT_EQ(view.matchCount, "当前匹配 1 个窗口") << "exact: the captured window alone";
    EXPECT_EQ(view.matchTip, kNews);

    editor.OnMatchChosen(PopupMatchChoice::kTitlePattern);
    EXPECT_TRUE(view.titleEditable);
    EXPECT_EQ(view.choice, PopupMatchChoice::kTitlePattern);
    struct Typed {
      const char* pattern;
      const char* count;
    };
    // The class stays the rule's: the window of another class with the same title never counts,
    // nor the program's own window.
    const Typed typed[] = {
        {"今日热点 12月1?日", "当前匹配 2 个窗口"},
        {"今日热点 *", "当前匹配 3 个窗口"},
        {"今日热点", "当前匹配 0 个窗口"},
        {"*", "当前匹配 4 个窗口"},
        {"设置*", "当前匹配 1 个窗口"},
    };
    for (const Typed& t : typed) {
      view.SetField(PopupField::弹窗窗口标题, t.pattern);
      editor.OnTitleTyped();
      EXPECT_EQ(view.matchCount, t.count) << t.pattern;
    }
    view.SetField(PopupField::弹窗窗口标题, "今日热点 *");
    editor.OnTitleTyped();
    // The tip lists each program once, in desktop order. news.exe has two matching windows but
    // appears once.
    EXPECT_EQ(view.matchTip, std::string(kNews) + "\n" + kChat) << "each program once, in desktop order";

    editor.OnMatchChosen(PopupMatchChoice::kExact);
    EXPECT_FALSE(view.titleEditable);
    EXPECT_EQ(view.Field(PopupField::弹窗窗口标题), "今日热点 12月13日") << "the captured title comes back";
    EXPECT_EQ(view.matchCount, "当前匹配 1 个窗口");

    editor.OnMatchChosen(PopupMatchChoice::kProgram);
    EXPECT_FALSE(view.titleEditable) << "a program rule takes any title";
    // Program matching counts every shared-class window of news.exe: the two dated ones and the
    // settings window.
    EXPECT_EQ(view.matchCount, "当前匹配 3 个窗口") << "every window of the class in news.exe";
    EXPECT_EQ(view.matchTip, kNews);
  });
}

TEST_F(EditorMatchTest, TheSourceLimitNarrowsTheCount) {
  desktop.dialogs.answers = {true};
  RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    Capture(editor, today);
    editor.OnMatchChosen(PopupMatchChoice::kTitlePattern);
    view.SetField(PopupField::弹窗窗口标题, "今日热点 *");
    editor.OnTitleTyped();
    EXPECT_EQ(view.matchCount, "当前匹配 3 个窗口");
    // Limiting to the source program drops the chat.exe window: 3 becomes 2.
    editor.OnSourceOnlyChanged(true);
    EXPECT_EQ(view.matchCount, "当前匹配 2 个窗口");
    EXPECT_EQ(view.matchTip, kNews);
  });
  // Limited to one program, the rule is saved with the one specified question.
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"ask:已获取到广告窗口数据，是否添加并拦截此广告？"});
  const std::vector<PopupRule> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].match, MatchKind::kTitlePattern);
  EXPECT_EQ(stored[0].title, "今日热点 *");
  // requireSource is stored along with the pattern, and the source path is the captured program's.
  EXPECT_TRUE(stored[0].requireSource);
  EXPECT_EQ(stored[0].sourcePath, kNews);
  EXPECT_EQ(rig.reload.popupLoads, 1);
}

TEST_F(EditorMatchTest, ARuleReachingTwoProgramsIsStoredOnlyAfterTheUserSawThem) {
  // The question that lists every program the rule reaches, one per line, before asking whether to
  // save.
  const std::string manyPrograms = std::string("ask:此规则当前会作用于以下多个程序的窗口：\n") + kNews + "\n" + kChat +
                                   "\n是否仍要保存此规则？\n选“否”返回编辑，可勾选“仅限来源程序”；不作改动再关闭即放弃此规则。";
  const auto broadPattern = [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    Capture(editor, today);
    editor.OnMatchChosen(PopupMatchChoice::kTitlePattern);
    view.SetField(PopupField::弹窗窗口标题, "今日热点 *");
    editor.OnTitleTyped();
  };
  // The editor as "否" sends the user back to it: the capture and the typed pattern kept.
  const auto expectKept = [&](FakePopupEditorView& view) {
    EXPECT_EQ(view.Field(PopupField::弹窗窗口标题), "今日热点 *");
    EXPECT_EQ(view.Field(PopupField::弹窗窗口类名), kSharedClass);
    EXPECT_EQ(view.Field(PopupField::弹窗窗口路径), kNews);
    EXPECT_EQ(view.choice, PopupMatchChoice::kTitlePattern);
    EXPECT_EQ(view.matchCount, "当前匹配 3 个窗口");
  };

  // "否", then closed again without a change: given up, nothing more asked.
  desktop.dialogs.answers = {false};
  int runs = 0;
  RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    // The first run sets up the broad pattern. The second run only checks that the editor came
    // back holding it.
    if (++runs == 1) broadPattern(editor, view);
    else expectKept(view);
  });
  EXPECT_EQ(runs, 2) << "no: back to the editor, once";
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{manyPrograms});
  EXPECT_TRUE(Stored().empty());

  // "否", then narrowed to the source program: stored with the usual question alone.
  desktop.dialogs.events.clear();
  // No to the many-programs question, then Yes to the usual add question once the rule reaches one
  // program.
  desktop.dialogs.answers = {false, true};
  runs = 0;
  RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    if (++runs == 1) return broadPattern(editor, view);
    expectKept(view);
    view.sourceOnly = true;
    editor.OnSourceOnlyChanged(true);
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{manyPrograms, "ask:已获取到广告窗口数据，是否添加并拦截此广告？"}));
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_TRUE(Stored()[0].requireSource);

  // "是": stored as it stands.
  desktop.dialogs.events.clear();
  // Yes to both questions, so the editor runs once.
  desktop.dialogs.answers = {true, true};
  runs = 0;
  RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    ++runs;
    broadPattern(editor, view);
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{manyPrograms, "ask:已获取到广告窗口数据，是否添加并拦截此广告？"}));
  // Two rules now: the one narrowed in the second scenario and this broad one. The first scenario
  // stored none.
  ASSERT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Stored()[1].match, MatchKind::kTitlePattern);
  EXPECT_FALSE(Stored()[1].requireSource);
}

TEST_F(EditorMatchTest, TheCountFollowsTheDesktopAfterTheTestAndEverySecond) {
  desktop.dialogs.answers = {false};
  RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    Capture(editor, today);
    EXPECT_EQ(view.matchCount, "当前匹配 1 个窗口");
    // A left press runs the test, which closes the captured window. The count is refreshed at
    // once.
    editor.OnTestPress(true);  // closes the captured window
    EXPECT_EQ(view.Field(PopupField::测试结果), "拦截成功");
    EXPECT_EQ(view.matchCount, "当前匹配 0 个窗口") << "the window the test closed is not counted";
    // A new news.exe process opens a window of the same title. The count shown does not change
    // until a recount.
    Window(desktop.processes.Start("news.exe", kNews), "今日热点 12月13日", kNews);
    EXPECT_EQ(view.matchCount, "当前匹配 0 个窗口") << "until the next second";
    // OnRecount stands for the editor's once-a-second refresh.
    editor.OnRecount();
    EXPECT_EQ(view.matchCount, "当前匹配 1 个窗口") << "the window opened again";
  });
}

TEST_F(EditorMatchTest, TheSizeBoxTicksForAnExactRuleAndClearsForTheOtherKinds) {
  desktop.dialogs.answers = {true};
  RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView& view) {
    EXPECT_TRUE(view.sizeOnly) << "a new rule is exact";
    Capture(editor, today);
    // A new rule is exact with the size box ticked, so the captured 400 x 300 fills the size
    // field.
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "400 x 300");
    editor.OnMatchChosen(PopupMatchChoice::kProgram);
    EXPECT_FALSE(view.sizeOnly);
    // "0 x 0" stands for any size. Choosing program matching clears the box and sets it.
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "0 x 0");
    editor.OnMatchChosen(PopupMatchChoice::kExact);
    EXPECT_TRUE(view.sizeOnly);
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "400 x 300") << "the captured size comes back";
    editor.OnMatchChosen(PopupMatchChoice::kTitlePattern);
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "0 x 0");
    editor.OnSizeOnlyChanged(true);  // the user ticks it again for a pattern
    // Ticking the box again on a pattern restores the captured size kept from the capture.
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "400 x 300");
    editor.OnSizeButtonPress(true);
    EXPECT_FALSE(view.sizeOnly) << "the any-size picture clears the box";
    Capture(editor, today);
    // After the any-size button a fresh capture leaves the size at "0 x 0".
    EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "0 x 0") << "a new capture keeps the choice";
  });
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_TRUE(Stored()[0].size.Any());
  EXPECT_EQ(Stored()[0].match, MatchKind::kTitlePattern);

  // A rule opened for any size has no size to tick back to before a capture.
  PopupRule opened = Stored()[0];
  desktop.dialogs.events.clear();
  RunEditor(
      [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
        EXPECT_FALSE(view.sizeOnly);
        // Ticking the box is refused: it stays clear and the size stays "0 x 0".
        editor.OnSizeOnlyChanged(true);
        EXPECT_FALSE(view.sizeOnly);
        EXPECT_EQ(view.Field(PopupField::弹窗窗口大小), "0 x 0");
      },
      &opened, EditorMode::kModify);
  EXPECT_TRUE(desktop.dialogs.events.empty()) << "nothing changed";
}

// Every field the editor stores, the kind and the limits included, shows as it was loaded:
// closing without a change asks nothing, whatever the rule.
TEST_F(EditorMatchTest, ARuleOpenedAndClosedUnchangedAsksNothing) {
  struct Case {
    const char* name;
    std::function<void(PopupRule&)> make;
  } cases[] = {
      {"exact, one size", [](PopupRule& r) { r.size.exact = WindowSize{400, 300}; }},
      {"exact, any size, hide", [](PopupRule& r) { r.action = PopupAction::kHide; }},
      {"pattern limited to its program",
       [](PopupRule& r) {
         r.title = "今日热点 *";
         r.match = MatchKind::kTitlePattern;
         r.requireSource = true;
       }},
      {"pattern of one size",
       [](PopupRule& r) {
         r.title = "今日热点 ?2月*";
         r.match = MatchKind::kTitlePattern;
         r.size.exact = WindowSize{400, 300};
       }},
      {"program", [](PopupRule& r) { r.match = MatchKind::kProgram; }},
      {"untitled, no source", [](PopupRule& r) {
         r.title = "";
         r.sourcePath = "";
       }},
  };
  // Each case starts from the same base rule and changes only what its name says.
  for (const Case& c : cases) {
    PopupRule rule;
    rule.title = "今日热点 12月13日";
    rule.className = kSharedClass;
    rule.sourcePath = kNews;
    c.make(rule);
    ASSERT_TRUE(rig.store.Add(rule)) << c.name;
    // The rule is read back from the store, so the editor is opened on exactly what was stored,
    // record included.
    PopupRule opened = Stored().back();
    desktop.dialogs.events.clear();
    int runs = 0;
    // The script only recounts, so any question would come from a field shown differently from how
    // it was loaded.
    RunEditor([&](PopupEditorEvents& editor, FakePopupEditorView&) { ++runs; editor.OnRecount(); }, &opened,
              EditorMode::kModify);
    EXPECT_EQ(runs, 1) << c.name;
    EXPECT_TRUE(desktop.dialogs.events.empty()) << c.name;
    // SameRule confirms the store still holds the rule as opened.
    EXPECT_TRUE(Stored().back().SameRule(opened)) << c.name;
  }
}

TEST_F(EditorMatchTest, AnOpenedRuleShowsItsKindAndAChangeOfKindAloneIsAsked) {
  PopupRule opened;
  opened.title = "今日热点 *";
  opened.className = kSharedClass;
  opened.sourcePath = kNews;
  opened.match = MatchKind::kTitlePattern;
  opened.requireSource = true;
  ASSERT_TRUE(rig.store.Add(opened));
  // Read back so opened carries the record the store gave it, which the modify must keep.
  opened = Stored().at(0);

  desktop.dialogs.answers = {true};
  RunEditor(
      [&](PopupEditorEvents& editor, FakePopupEditorView& view) {
        EXPECT_EQ(view.choice, PopupMatchChoice::kTitlePattern);
        EXPECT_TRUE(view.titleEditable);
        EXPECT_TRUE(view.sourceOnly);
        // The limit to the source program is shown ticked, so the count is news.exe's two matching
        // windows, not 3.
        EXPECT_EQ(view.matchCount, "当前匹配 2 个窗口");
        editor.OnMatchChosen(PopupMatchChoice::kProgram);
      },
      &opened, EditorMode::kModify);
  EXPECT_EQ(desktop.dialogs.events, std::vector<std::string>{"ask:弹窗广告数据已被改动，是否修改并保存？"});
  const std::vector<PopupRule> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].match, MatchKind::kProgram);
  // The same record is kept: the rule was changed in place, not added anew.
  EXPECT_EQ(stored[0].record, opened.record);
}

TEST(MatchPreview, ProtectedWindowsAndRulesWithoutATargetCountNothing) {
  fakes::FakeDesktop desktop;
  WindowGuard guard{{.windows = desktop.windows, .processes = desktop.processes, .self = desktop.self}};
  desktop.self.processId = desktop.processes.Start("Vantrel.exe", "C:\\Vantrel\\Vantrel.exe");
  const std::uint32_t shell = desktop.processes.Start("explorer.exe", "C:\\Windows\\explorer.exe");
  const std::uint32_t ad = desktop.processes.Start("ad.exe", "C:\\Ads\\ad.exe");
  // Four windows of class AdFrame: one of explorer.exe, one of our own process and two of ad.exe,
  // the second 10 by 10.
  desktop.windows.Add({0, shell, 1, "", "AdFrame"});
  desktop.windows.Add({0, desktop.self.processId, 1, "", "AdFrame"});
  desktop.windows.Add({0, ad, 1, "", "AdFrame"});
  desktop.windows.Add({0, ad, 1, "", "AdFrame", {0, 0, 10, 10}});

  PopupRule rule;
  rule.className = "AdFrame";
  // Only ad.exe's two windows count. The shell's window and ours are excluded by the guard.
  EXPECT_EQ(PreviewMatches(rule, desktop.windows, guard).windows, 2u) << "the shell's and ours never count";
  rule.size.exact = WindowSize{400, 300};
  const MatchPreview sized = PreviewMatches(rule, desktop.windows, guard);
  // Requiring 400 x 300 drops the 10 by 10 window.
  EXPECT_EQ(sized.windows, 1u) << "the size is the rule's too";
  EXPECT_EQ(sized.programs, std::vector<std::string>{"C:\\Ads\\ad.exe"});

  PopupRule targetless;
  targetless.title = "";
  // A rule with an empty title and nothing else set counts no window.
  EXPECT_EQ(PreviewMatches(targetless, desktop.windows, guard).windows, 0u);
}

}  // namespace
}  // namespace vantrel
