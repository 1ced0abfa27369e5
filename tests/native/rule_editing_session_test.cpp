// The editing session both rule editors share, over a rule that is a plain text: what runs
// again, what is asked and stored, and what closing leaves behind.
#include "common/rule_editing_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_desktop.h"

namespace vantrel {
namespace {

// Records each BeginCapture and EndCapture call in order, so a test can check that a capture ended
// exactly once.
struct CaptureView {
  void BeginCapture() { events.push_back("begin"); }
  void EndCapture() { events.push_back("end"); }
  std::vector<std::string> events;
};

using Session = RuleEditingSession<std::string, CaptureView>;

struct SessionBed {
  fakes::FakeDialogs dialogs;
  fakes::FakeView view;
  std::vector<std::string> outcomes;

  // Wires the session's two callbacks into outcomes: a successful store adds "stored", and a
  // failed one adds "failed:" plus the text it is given, for example "failed:save failed".
  Session Make(EditorOpening opening = {}) {
    return Session({dialogs, view}, opening,
                   {[this] { outcomes.push_back("stored"); },
                    [this](const char* failedText) { outcomes.push_back(std::string("failed:") + failedText); }});
  }
};

TEST(RuleEditingSessionTest, AFailedStoreRunsTheWindowAgainWithItsRuleUntilOneSucceeds) {
  SessionBed bed;
  // Two yes answers, because the first store fails and Save asks again on the second run.
  bed.dialogs.answers = {true, true};
  Session session = bed.Make();
  CaptureView view;
  std::vector<std::optional<std::string>> handedBack;
  std::vector<int> mainVisibleAtRun;
  int stores = 0;
  // Trace: run 1 begins with nothing and builds "rule 1". That store fails, so run 2 begins with
  // "rule 1" handed back, builds "rule 2", and that store succeeds, which settles the runs.
  session.RunUntilSettled([&] {
    mainVisibleAtRun.push_back(bed.view.visible);
    handedBack.push_back(session.Begin(view));
    const std::string rule = "rule " + std::to_string(handedBack.size());
    session.Close();
    session.Save("save?", "save failed", rule, [&](const std::string& stored) {
      EXPECT_EQ(stored, rule);
      return ++stores == 2;  // the first store fails
    });
  });
  EXPECT_EQ(handedBack, (std::vector<std::optional<std::string>>{std::nullopt, "rule 1"}));
  EXPECT_EQ(mainVisibleAtRun, (std::vector<int>{0, 0})) << "the main window hides before every run";
  EXPECT_EQ(bed.outcomes, (std::vector<std::string>{"failed:save failed", "stored"}));
  EXPECT_EQ(bed.dialogs.events, (std::vector<std::string>{"ask:save?", "ask:save?"}));
  EXPECT_FALSE(session.Unsaved());
}

TEST(RuleEditingSessionTest, ANoStoresNothingAndEndsTheRuns) {
  SessionBed bed;
  // A single no answer: Save must not call the store function, and nothing asks for another run.
  bed.dialogs.answers = {false};
  Session session = bed.Make();
  CaptureView view;
  int runs = 0;
  session.RunUntilSettled([&] {
    ++runs;
    session.Begin(view);
    session.Save("save?", "save failed", "rule", [](const std::string&) -> bool {
      ADD_FAILURE() << "stored without a yes";
      return true;
    });
  });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(bed.outcomes.empty());
}

TEST(RuleEditingSessionTest, ValuesSentBackToBeFixedOpenTheNextRunOnce) {
  SessionBed bed;
  Session session = bed.Make();
  CaptureView view;
  std::vector<std::optional<std::string>> handedBack;
  // Only the first run keeps a value. The second run receives it and keeps nothing, so the runs
  // stop after two.
  session.RunUntilSettled([&] {
    handedBack.push_back(session.Begin(view));
    if (handedBack.size() == 1) session.KeepForNextRun("half typed");
  });
  EXPECT_EQ(handedBack, (std::vector<std::optional<std::string>>{std::nullopt, "half typed"}));
  EXPECT_TRUE(bed.dialogs.events.empty()) << "keeping values asks nothing";
}

TEST(RuleEditingSessionTest, ClosingEndsACaptureOnceAndShowsTheMainWindowUnlessItStaysHidden) {
  struct Case {
    bool keepMainHidden;
    bool capturing;
    int mainVisible;
    std::vector<std::string> captureEvents;
  };
  // Each case pairs a flag with what closing must leave behind: the main view stays at 0 only when
  // keepMainHidden is set. Begin and end events appear only when a capture was started.
  const Case cases[] = {
      {false, false, 1, {}},
      {false, true, 1, {"begin", "end"}},
      {true, false, 0, {}},
      {true, true, 0, {"begin", "end"}},
  };
  for (const Case& c : cases) {
    SessionBed bed;
    // The main view starts hidden, so a 1 after Close can only come from Close showing it.
    bed.view.visible = 0;
    // The opening pairs the editor mode with whether the main window stays hidden after closing.
    Session session = bed.Make({EditorMode::kAdd, c.keepMainHidden});
    CaptureView view;
    session.Begin(view);
    if (c.capturing) session.StartCapture();
    session.Close();
    session.StopCapture();  // a release after the close ends nothing more
    EXPECT_FALSE(session.Capturing());
    EXPECT_EQ(bed.view.visible, c.mainVisible) << "keepMainHidden " << c.keepMainHidden;
    EXPECT_EQ(view.events, c.captureEvents) << "capturing " << c.capturing;
  }
}

}  // namespace
}  // namespace vantrel
