// A subscribed list's rules in the program: after the user's rules in the pop-up list,
// acting on windows the user never captured, counting their hits in their own table, and
// giving way to the user's rule where both find a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "fakes/fake_desktop.h"
#include "fakes/test_folder.h"
#include "storage/rule_values.h"
#include "storage/subscribed_record.h"

namespace vantrel {
namespace {

// Builds the text of a one-rule popup list in the pack format. The rule's size "0 x 0" and action
// "关闭" make it close any window whose title and class match, which the first test sees as a
// "close" action. Title and class are pasted in as they are, so callers pass plain text with no
// quotes or backslashes.
std::string ListOf(const std::string& title, const std::string& className) {
  return "{\"format\":\"vantrel-rules\",\"version\":1,\"kind\":\"popup\",\"name\":\"清单\",\"rules\":[{\"title\":\"" +
         title + "\",\"class\":\"" + className + "\",\"size\":\"0 x 0\",\"action\":\"关闭\",\"source\":\"\"}]}";
}

class SubscribedRulesAppTest : public fakes::DatabaseFolderTest {
 protected:
  SubscribedRulesAppTest() : DatabaseFolderTest("vantrel_subscribed_app_") {}
  // The order matters: the database file must exist before the app's model connects to it, and the
  // subscriptions load from the same folder that holds the database.
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    ASSERT_TRUE(app.Model().数据库连接1.ConnectDatabase(Path()));
    ASSERT_TRUE(app.RuleSubscriptions().Load(m_folder.string()));
  }
  // The list subscribed and its copy fetched.
  void Subscribe(const std::string& body) {
    const auto added = app.RuleSubscriptions().Add("https://lists.example.org/list.json");
    ASSERT_TRUE(std::holds_alternative<RecordId>(added));
    // A new list is due at once, so one Tick starts exactly one request on the fake fetcher;
    // OnFetched then hands the body back as if it had arrived.
    app.RuleSubscriptions().Tick();
    ASSERT_EQ(desktop.listFetcher.requests.size(), 1u);
    FetchAnswer answer;
    answer.kind = FetchAnswer::Kind::kBody;
    answer.body = body;
    app.RuleSubscriptions().OnFetched(std::get<RecordId>(added), answer);
  }
  WindowHandle AddWindow(const std::string& title, const std::string& className) {
    fakes::FakeWindow window;
    window.title = title;
    window.className = className;
    window.rect = {100, 50, 500, 350};
    return desktop.windows.Add(window);
  }

  fakes::FakeDesktop desktop;
  // Members are built in declaration order, so the fake desktop already exists when the app takes
  // its ports.
  App app{desktop.Ports()};
};

TEST_F(SubscribedRulesAppTest, ListedRulesComeAfterTheUsersActAndCountTheirHits) {
  ASSERT_TRUE(app.Model().store.Add(PopupRuleFromValues({"Own ad", "VOwn", "0 x 0", "关闭", "", "", ""})));
  // The user's rules are loaded before subscribing, yet the listed rule still reaches popupRules
  // and the list view, so a subscription's change reaches the app without another load.
  app.LoadPopupRules();
  Subscribe(ListOf("Listed ad", "VListed"));
  const PopupRules& rules = app.Model().popupRules;
  ASSERT_EQ(rules.Size(), 2u);
  EXPECT_EQ(rules[0].title, "Own ad");
  EXPECT_EQ(rules[1].title, "Listed ad");
  EXPECT_TRUE(IsSubscribedRecord(rules[1].record));
  EXPECT_EQ(app.Model().弹窗拦截列表.RowCount(), 2u);

  const WindowHandle listed = AddWindow("Listed ad", "VListed");
  app.Interception().StartInterception();
  app.Interception().RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"close " + std::to_string(listed)});

  // Hits go to separate tables: the listed rule's count shows in the subscriptions' stored rules,
  // while the user's rule stays at zero.
  app.OnEnding();  // the hits written
  const auto stored = app.RuleSubscriptions().AllRules();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].rule.hits.count, 1u);
  const auto own = app.Model().store.LoadPopupRules();
  ASSERT_TRUE(own && own->size() == 1u);
  EXPECT_EQ((*own)[0].hits.count, 0u) << "a list's hit is not the user's rule's";
}

// The user's "隐藏" and the list's "关闭" both match the same title and class.
TEST_F(SubscribedRulesAppTest, WhereBothFindAWindowTheUsersRuleActs) {
  // The user hides what the list would close.
  ASSERT_TRUE(app.Model().store.Add(PopupRuleFromValues({"Ad", "VAd", "0 x 0", "隐藏", "", "", ""})));
  app.LoadPopupRules();
  Subscribe(ListOf("Ad", "VAd"));
  ASSERT_EQ(app.Model().popupRules.Size(), 2u);
  const WindowHandle window = AddWindow("Ad", "VAd");
  app.Interception().StartInterception();
  app.Interception().RunInterceptionPass();
  // The second pass adds no action, so neither rule acts on the window again and the list's close
  // never runs.
  app.Interception().RunInterceptionPass();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"hide " + std::to_string(window)});
}

// Menu choice 1 asks to change the selected rule and choice 2 asks to delete it; each is refused
// with a warning, and the rule stays in both places.
TEST_F(SubscribedRulesAppTest, ChangingOrDeletingAListedRuleIsRefusedWithTheReason) {
  Subscribe(ListOf("Listed ad", "VListed"));
  ASSERT_EQ(app.Model().弹窗拦截列表.RowCount(), 1u);
  app.Model().弹窗拦截列表.Select(0);
  desktop.menus.choices = {1, 2};  // "修改规则", then "删除规则"
  app.OnListRightClick(ListId::弹窗拦截列表);
  app.OnListRightClick(ListId::弹窗拦截列表);
  ASSERT_EQ(desktop.dialogs.events.size(), 2u);
  // rfind from position 0 only finds a match at the start, so this checks that the first event is
  // a warning.
  EXPECT_EQ(desktop.dialogs.events[0].rfind("warning:", 0), 0u);
  EXPECT_NE(desktop.dialogs.events[0].find("不能在此修改"), std::string::npos);
  EXPECT_NE(desktop.dialogs.events[1].find("不能在此删除"), std::string::npos);
  EXPECT_EQ(app.RuleSubscriptions().AllRules().size(), 1u);
  EXPECT_EQ(app.Model().popupRules.Size(), 1u);
}

}  // namespace
}  // namespace vantrel
