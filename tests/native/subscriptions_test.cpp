/*
 * Tests rule subscriptions from the address check up: address rules, clock conversion and the
 * fetch schedule, checks on a fetched file, then the Subscriptions object over a real rules
 * database with a fake fetcher, clock, log and listener, and last the window commands over that
 * same object. No fetch runs by itself: Tick or UpdateNow records a request on the fake fetcher,
 * and the test answers it through OnFetched, so each test decides when and what arrives. Open
 * builds a new Subscriptions from the store and the copy folder, as a program start would. Advance
 * moves the fake local-time clock by whole seconds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fakes/test_folder.h"
#include "storage/rule_database.h"
#include "storage/rule_pack.h"
#include "storage/rule_store.h"
#include "storage/rule_values.h"
#include "subscriptions/list_check.h"
#include "platform/list_address.h"
#include "subscriptions/subscription_schedule.h"
#include "subscriptions/subscription_store.h"
#include "subscriptions/subscription_time.h"
#include "subscriptions/subscription_window_commands.h"
#include "subscriptions/subscriptions.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using FakeFetcher = fakes::FakeListFetcher;

class CountingListener final : public SubscribedRulesListener {
 public:
  void SubscribedRulesChanged() override { ++changes; }
  int changes = 0;
};

struct ListRule {
  std::string title;
  std::string className;
};

// An empty name leaves the "name" key out, which the checks read as a list with no name. Commas go
// only before the second and later rules, so the array stays valid JSON.
std::string ListFile(const std::vector<ListRule>& rules, const std::string& name = "", const std::string& kind = "popup") {
  std::string text = "{\"format\":\"vantrel-rules\",\"version\":1,\"kind\":\"" + kind + "\",";
  if (!name.empty()) text += "\"name\":\"" + name + "\",";
  text += "\"rules\":[";
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (i) text += ",";
    text += "{\"title\":\"" + rules[i].title + "\",\"class\":\"" + rules[i].className +
            "\",\"size\":\"0 x 0\",\"action\":\"关闭\",\"source\":\"\"}";
  }
  return text + "]}";
}

// A well-formed file of process rules.
std::string ProcessFile() {
  // A well-formed pack whose kind is Process; the list checks refuse it and name process rules in
  // the reason.
  RulePack pack;
  pack.kind = RuleKind::Process;
  pack.processRules.push_back(MakeProcessRule("主程序", "main.exe", "helper.exe", "C:\\App\\main.exe"));
  return SerializeRulePack(pack);
}

FetchAnswer Body(std::string body, std::string etag = "") {
  FetchAnswer answer;
  answer.kind = FetchAnswer::Kind::kBody;
  answer.body = std::move(body);
  answer.etag = std::move(etag);
  return answer;
}

// Only an HTTP-status failure needs a status; every other failure leaves it at 0.
FetchAnswer Failed(FetchFailure failure, int status = 0) {
  FetchAnswer answer;
  answer.kind = FetchAnswer::Kind::kFailed;
  answer.failure = failure;
  answer.httpStatus = status;
  return answer;
}

FetchAnswer NotModified() {
  FetchAnswer answer;
  answer.kind = FetchAnswer::Kind::kNotModified;
  return answer;
}

std::vector<std::string> Titles(const std::vector<SubscribedRule>& rules) {
  std::vector<std::string> titles;
  // A rule with no title shows as "*", so a title-less rule still has a place in the compared
  // vectors.
  for (const SubscribedRule& rule : rules) titles.push_back(rule.rule.title.value_or("*"));
  return titles;
}

std::vector<std::string> Titles(const std::vector<PopupRule>& rules) {
  std::vector<std::string> titles;
  for (const PopupRule& rule : rules) titles.push_back(rule.title.value_or("*"));
  return titles;
}

// ---------------------------------------------------------------------------------------
// Addresses

TEST(SubscriptionAddress, HttpsAnywhereAndPlainHttpOnlyOnThisMachine) {
  struct Case {
    const char* address;
    AddressFault fault;
    const char* host;
  } cases[] = {
      {"https://lists.example.org/ads.json", AddressFault::kNone, "lists.example.org"},
      {"HTTPS://Lists.Example.ORG:8443/a?b=c", AddressFault::kNone, "lists.example.org"},
      {"http://127.0.0.1:8000/list.json", AddressFault::kNone, "127.0.0.1"},
      {"http://localhost/list.json", AddressFault::kNone, "localhost"},
      {"http://LOCALHOST:81", AddressFault::kNone, "localhost"},
      {"http://lists.example.org/ads.json", AddressFault::kNotHttps, ""},
      {"http://127.0.0.1.example.org/x", AddressFault::kNotHttps, ""},
      {"http://localhost.example.org/x", AddressFault::kNotHttps, ""},
      {"ftp://lists.example.org/x", AddressFault::kNotHttps, ""},
      {"file:///C:/rules.json", AddressFault::kNotHttps, ""},
      {"lists.example.org/ads.json", AddressFault::kNotHttps, ""},
      {"", AddressFault::kEmpty, ""},
      {"https://", AddressFault::kBadHost, ""},
      {"https://:443/x", AddressFault::kBadHost, ""},
      {"https://host:99999/x", AddressFault::kBadHost, ""},
      {"https://host:/x", AddressFault::kBadHost, ""},
      {"https://ho_st/x", AddressFault::kBadHost, ""},
      {"http://user:pw@127.0.0.1/x", AddressFault::kHasUser, ""},
      {"https://evil.example@lists.example.org/x", AddressFault::kHasUser, ""},
      {"https://lists.example.org/a b", AddressFault::kHasBlank, ""},
      {"https://lists.example.org/\r\nx", AddressFault::kHasBlank, ""},
  };
  for (const Case& c : cases) {
    const AddressCheck check = CheckSubscriptionAddress(c.address);
    EXPECT_EQ(check.fault, c.fault) << c.address;
    EXPECT_EQ(check.host, c.host) << c.address;
  }
  // The prefix is 14 characters, so the address is 314 characters long, which is over the limit.
  EXPECT_EQ(CheckSubscriptionAddress("https://a.org/" + std::string(300, 'x')).fault, AddressFault::kTooLong);
}

// ---------------------------------------------------------------------------------------
// Time and schedule

TEST(SubscriptionTime, SecondsAndLocalTimeGoBothWays) {
  // The cases cover the epoch, a leap day and a year's last day, and each must come back field for
  // field.
  for (const LocalTime time : {LocalTime{1970, 1, 1, 0, 0, 0}, LocalTime{2018, 1, 8, 9, 5, 3},
                               LocalTime{2024, 2, 29, 23, 59, 59}, LocalTime{2026, 12, 31, 12, 0, 1}}) {
    const LocalTime back = LocalTimeOf(SecondsOf(time));
    EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second),
              std::tie(time.year, time.month, time.day, time.hour, time.minute, time.second));
  }
  // SecondsOf counts from 1970-01-01 00:00:00 with no zone offset, so the next midnight is exactly
  // 86400.
  EXPECT_EQ(SecondsOf({1970, 1, 2, 0, 0, 0}), 86400);
  // In 2024, 28 February to 1 March is two days because of the 29th.
  EXPECT_EQ(SecondsOf({2024, 3, 1, 0, 0, 0}) - SecondsOf({2024, 2, 28, 0, 0, 0}), 2 * 86400);
}

TEST(SubscriptionSchedule, NewListAtOnceThenDailyAndFailuresBackOff) {
  const ClockSeconds t = 1'000'000'000;
  Subscription fresh;
  // A default Subscription has never succeeded, so it is due at once.
  EXPECT_TRUE(IsFetchDue(fresh, t));

  Subscription good;
  good.lastSuccess = t;
  good.lastAttempt = t;
  EXPECT_FALSE(IsFetchDue(good, t + 3600));
  EXPECT_FALSE(IsFetchDue(good, t + kUpdateInterval - 1));
  // A good copy is due exactly kUpdateInterval after lastSuccess, and not one second sooner.
  EXPECT_TRUE(IsFetchDue(good, t + kUpdateInterval));

  // 1 hour, 4 hours, then a day, after the last try; a good copy does not shorten it.
  const ClockSeconds waits[] = {3600, 4 * 3600, 24 * 3600, 24 * 3600, 24 * 3600};
  // With hadCopy, lastSuccess lies ten intervals back, so a daily check alone would already be
  // due; the back-off still holds the list until the wait after lastAttempt has passed. For
  // example, with two failures the list is not due at t+14399 but is due at t+14400.
  for (int failures = 1; failures <= 5; ++failures) {
    for (const bool hadCopy : {false, true}) {
      Subscription failing;
      failing.lastSuccess = hadCopy ? t - 10 * kUpdateInterval : 0;
      failing.lastAttempt = t;
      failing.failureCount = failures;
      const ClockSeconds wait = waits[failures - 1];
      EXPECT_EQ(BackOffAfter(failures), wait);
      EXPECT_FALSE(IsFetchDue(failing, t + wait - 1)) << failures;
      EXPECT_TRUE(IsFetchDue(failing, t + wait)) << failures;
    }
  }

  // A switched-off list is never due, not even when its copy is long out of date.
  Subscription off = fresh;
  off.enabled = false;
  EXPECT_FALSE(IsFetchDue(off, t));
  off.lastSuccess = t - 10 * kUpdateInterval;
  EXPECT_FALSE(IsFetchDue(off, t));

  // A clock set back does not hold the list off until it catches up.
  EXPECT_TRUE(IsFetchDue(good, t - kUpdateInterval));
}

// ---------------------------------------------------------------------------------------
// Checks of a fetched file

TEST(SubscribedListCheck, TakesAPopupListWithItsNameAndRefusesWhatAListMustNotBe) {
  // CheckFetchedList returns either the checked list or a reason in words; each refused case below
  // expects a given fragment in that reason.
  const auto taken = CheckFetchedList(ListFile({{"广告", "AdClass"}}, "每日清单"));
  ASSERT_TRUE(std::holds_alternative<CheckedList>(taken));
  EXPECT_EQ(std::get<CheckedList>(taken).name, "每日清单");
  EXPECT_EQ(Titles(std::get<CheckedList>(taken).rules), std::vector<std::string>{"广告"});
  EXPECT_EQ(std::get<CheckedList>(CheckFetchedList(ListFile({{"广告", "AdClass"}}))).name, "");

  struct Case {
    std::string body;
    const char* says;
  } refused[] = {
      {"<html>502 Bad Gateway</html>", "JSON"},
      {ProcessFile(), "进程规则"},
      {ListFile({{"", ""}}), "第 1 条规则"},
      {"{\"format\":\"vantrel-rules\",\"version\":1,\"kind\":\"popup\",\"name\":5,\"rules\":[]}", "name"},
      {"{\"format\":\"vantrel-rules\",\"version\":1,\"kind\":\"popup\",\"name\":\"a\\nb\",\"rules\":[]}", "name"},
      {std::string(kMaxListBytes + 1, ' '), "16 MB"},
      {"{\"format\":\"vantrel-rules\",\"version\":1,\"kind\":\"popup\",\"rules\":[{\"title\":\"t\",\"class\":\"C\","
       "\"size\":\"\",\"action\":\"关闭\",\"source\":\"\"}]}",
       "窗口大小"},
  };
  // The body is cut to 200 characters in the failure output, because the oversized case is
  // megabytes of spaces.
  for (const Case& c : refused) {
    const auto result = CheckFetchedList(c.body);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.body.substr(0, 200);
    EXPECT_NE(std::get<std::string>(result).find(c.says), std::string::npos) << std::get<std::string>(result);
  }
}

// One rule over kMaxSubscribedRules is refused with the cap named in the reason, and one fewer is
// taken. Every title is distinct, so each rule in the file is a different rule.
TEST(SubscribedListCheck, RefusesMoreRulesThanTheCap) {
  std::vector<ListRule> many(kMaxSubscribedRules + 1, {"t", "C"});
  for (std::size_t i = 0; i < many.size(); ++i) many[i].title = "t" + std::to_string(i);
  const auto result = CheckFetchedList(ListFile(many));
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_NE(std::get<std::string>(result).find(std::to_string(kMaxSubscribedRules)), std::string::npos);
  many.pop_back();
  EXPECT_TRUE(std::holds_alternative<CheckedList>(CheckFetchedList(ListFile(many))));
}

// ---------------------------------------------------------------------------------------
// The lists over a real rules database, a fake fetcher and the fake clock

class SubscriptionsTest : public fakes::DatabaseFolderTest {
 protected:
  SubscriptionsTest() : DatabaseFolderTest("vantrel_subscriptions_") {}
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(Path()));
    ASSERT_TRUE(db.ConnectDatabase(Path()));
    Open();
  }
  // As at a start of the program: everything read again from the file.
  void Open() {
    // Open replaces the whole object, so what a test sees afterwards comes only from the database
    // and the copy folder.
    subscriptions = std::make_unique<Subscriptions>(store, fetcher, log, clock, listener);
    ASSERT_TRUE(subscriptions->Load(CopyFolder()));
  }
  std::string CopyFolder() const { return m_folder.string(); }
  // The step goes through seconds and back, so a day, month or year that rolls over comes out as a
  // correct local time.
  void Advance(ClockSeconds seconds) { clock.now = LocalTimeOf(SecondsOf(clock.now) + seconds); }
  RecordId AddList(const std::string& address = "https://lists.example.org/ads.json") {
    const auto added = subscriptions->Add(address);
    EXPECT_TRUE(std::holds_alternative<RecordId>(added));
    // When Add refuses, the EXPECT has already failed; 0 is returned only so the caller still gets
    // a value.
    return std::holds_alternative<RecordId>(added) ? std::get<RecordId>(added) : 0;
  }
  // Ticks and answers the fetch that starts.
  void FetchAnswering(RecordId id, const FetchAnswer& answer) {
    const std::size_t before = fetcher.requests.size();
    subscriptions->Tick();
    // Exactly one new request, and for this id: a call made while the schedule holds the list off
    // fails here, not later.
    ASSERT_EQ(fetcher.requests.size(), before + 1) << "no fetch started";
    ASSERT_EQ(fetcher.requests.back().subscription, id);
    subscriptions->OnFetched(id, answer);
  }
  // Dereferences without a check, so the list must still exist.
  const Subscription& State(RecordId id) { return *subscriptions->Find(id); }

  // Members are built in declaration order: db comes before the store that takes it, and clock
  // before the log that takes it.
  RuleDatabase db;
  SubscriptionStore store{db};
  FakeFetcher fetcher;
  fakes::FakeClock clock;
  fakes::RecordingLog log{clock};
  CountingListener listener;
  std::unique_ptr<Subscriptions> subscriptions;
};

TEST_F(SubscriptionsTest, ANewListIsFetchedAtOnceOnceAndConditionallyAfterAGoodCopy) {
  const RecordId id = AddList();
  subscriptions->Tick();
  // A second Tick while the first fetch is out must not send a second request.
  subscriptions->Tick();  // still being fetched: not asked twice
  ASSERT_EQ(fetcher.requests.size(), 1u);
  EXPECT_EQ(fetcher.requests[0].address, "https://lists.example.org/ads.json");
  // The first fetch carries no tags; the second carries the etag and Last-Modified from the good
  // copy, so the server can answer "not modified".
  EXPECT_EQ(fetcher.requests[0].etag, "");
  FetchAnswer answer = Body(ListFile({{"a", "A"}}), "\"v1\"");
  answer.lastModified = "Mon, 14 Dec 2026 00:00:00 GMT";
  subscriptions->OnFetched(id, answer);

  subscriptions->Tick();
  EXPECT_EQ(fetcher.requests.size(), 1u) << "a good copy is kept a day";
  Advance(kUpdateInterval);
  subscriptions->Tick();
  ASSERT_EQ(fetcher.requests.size(), 2u);
  EXPECT_EQ(fetcher.requests[1].etag, "\"v1\"");
  EXPECT_EQ(fetcher.requests[1].lastModified, "Mon, 14 Dec 2026 00:00:00 GMT");

  // "立即更新" asks at once, whatever the schedule, but not while a fetch is on its way.
  subscriptions->OnFetched(id, NotModified());
  subscriptions->UpdateNow(id);
  subscriptions->UpdateNow(id);
  EXPECT_EQ(fetcher.requests.size(), 3u);
}

TEST_F(SubscriptionsTest, AStartFetchesOnlyListsWithoutACopyOrWithOneOlderThanADay) {
  const RecordId fresh = AddList("https://a.example.org/list.json");
  const RecordId old = AddList("https://b.example.org/list.json");
  const RecordId recent = AddList("https://c.example.org/list.json");
  // Each copy is followed by 12 hours, so at the restart old's copy is 24 hours old and recent's
  // is 12. Only fresh and old are due, and the requests come out in the order the lists were
  // added.
  for (const RecordId id : {old, recent}) {
    subscriptions->UpdateNow(id);
    subscriptions->OnFetched(id, Body(ListFile({{"t" + std::to_string(id), "C"}})));
    Advance(12 * 3600);
  }
  // Clearing the requests leaves only those made by the start.
  fetcher.requests.clear();
  Open();  // a start, 12 hours after the last good copy of `recent`, 24 after `old`'s
  subscriptions->Tick();
  std::vector<RecordId> asked;
  for (const FetchRequest& request : fetcher.requests) asked.push_back(request.subscription);
  EXPECT_EQ(asked, (std::vector<RecordId>{fresh, old}));
}

TEST_F(SubscriptionsTest, AnUpdateAddsRemovesAndKeepsRulesAndSaysSo) {
  const RecordId id = AddList();
  // Three new rules, with the list's own name used in the log line.
  FetchAnswering(id, Body(ListFile({{"a", "A"}, {"b", "B"}, {"c", "C"}}, "清单")));
  auto first = store.LoadRules(id);
  ASSERT_TRUE(first);
  ASSERT_EQ(Titles(*first), (std::vector<std::string>{"a", "b", "c"}));
  const RecordId recordOfB = (*first)[1].rule.record;
  EXPECT_EQ(State(id).ruleCount, 3u);
  EXPECT_EQ(State(id).name, "清单");
  EXPECT_EQ(log.messages.back(), "     规则订阅 清单 已更新：新增 3 条，删除 0 条");

  Advance(kUpdateInterval);
  // The file holds b, d, d and c. The stored rules are b, c and d: the duplicate d is kept once, a
  // is deleted and d is added, so the log says one added and one deleted. The kept rule b keeps
  // its record.
  FetchAnswering(id, Body(ListFile({{"b", "B"}, {"d", "D"}, {"d", "D"}, {"c", "C"}}, "清单")));
  auto second = store.LoadRules(id);
  ASSERT_TRUE(second);
  EXPECT_EQ(Titles(*second), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ((*second)[0].rule.record, recordOfB) << "a kept rule keeps its record";
  EXPECT_EQ(State(id).ruleCount, 3u);
  EXPECT_EQ(log.messages.back(), "     规则订阅 清单 已更新：新增 1 条，删除 1 条");
}

TEST_F(SubscriptionsTest, ASwitchedOffRuleStaysOffAfterAnUpdateAndActsOnNothing) {
  const RecordId id = AddList();
  FetchAnswering(id, Body(ListFile({{"a", "A"}, {"b", "B"}})));
  const auto rules = store.LoadRules(id);
  ASSERT_TRUE(rules);
  // SetRuleEnabled returns no message when it succeeds, so EXPECT_FALSE means the switch was
  // taken.
  EXPECT_FALSE(subscriptions->SetRuleEnabled((*rules)[0].rule.record, false));
  EXPECT_EQ(Titles(subscriptions->ActingRules()), std::vector<std::string>{"b"});

  Advance(kUpdateInterval);
  // The new file puts c first; after the update and a restart, a is still off, and only b and c
  // act.
  FetchAnswering(id, Body(ListFile({{"c", "C"}, {"a", "A"}, {"b", "B"}})));
  Open();
  const auto after = subscriptions->AllRules();
  ASSERT_EQ(Titles(after), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(after[0].enabled);
  EXPECT_TRUE(after[1].enabled);
  EXPECT_TRUE(after[2].enabled);
  EXPECT_EQ(Titles(subscriptions->ActingRules()), (std::vector<std::string>{"b", "c"}));

  // A list switched off acts on nothing and is not fetched; on again, it is.
  EXPECT_FALSE(subscriptions->SetEnabled(id, false));
  EXPECT_TRUE(subscriptions->ActingRules().empty());
  Advance(10 * kUpdateInterval);
  const std::size_t asked = fetcher.requests.size();
  subscriptions->Tick();
  EXPECT_EQ(fetcher.requests.size(), asked);
  EXPECT_FALSE(subscriptions->SetEnabled(id, true));
  EXPECT_EQ(subscriptions->ActingRules().size(), 2u);
}

TEST_F(SubscriptionsTest, ABadOrOversizedOrHostileAnswerLeavesThePreviousRules) {
  const RecordId id = AddList();
  FetchAnswering(id, Body(ListFile({{"a", "A"}, {"b", "B"}}), "\"v1\""));
  // Bodies that arrive but fail the checks count as failures just like network failures, so all
  // eight raise failureCount.
  const std::vector<FetchAnswer> bad = {
      Body("garbage"),
      Body(std::string(kMaxListBytes + 1, '{')),
      Body(ProcessFile()),
      Body(ListFile({{"a", "A"}, {"", "Progman"}})),
      Failed(FetchFailure::kTooLarge),
      Failed(FetchFailure::kHttpStatus, 404),
      Failed(FetchFailure::kTimeout),
      Failed(FetchFailure::kBadRedirect),
  };
  for (const FetchAnswer& answer : bad) {
    subscriptions->UpdateNow(id);
    subscriptions->OnFetched(id, answer);
    EXPECT_EQ(Titles(subscriptions->ActingRules()), (std::vector<std::string>{"a", "b"})) << answer.body.substr(0, 60);
    // Each bad answer sets lastError but keeps the rule count and etag of the copy that still
    // acts.
    EXPECT_FALSE(State(id).lastError.empty());
    EXPECT_EQ(State(id).ruleCount, 2u);
    EXPECT_EQ(State(id).etag, "\"v1\"") << "the tags stay those of the copy kept";
  }
  // The error shown is that of the last answer, the redirect to a non-https address.
  EXPECT_EQ(State(id).lastError, "服务器重定向到非 https 地址");
  EXPECT_EQ(State(id).failureCount, static_cast<int>(bad.size()));
  // And a later good copy clears the error.
  subscriptions->UpdateNow(id);
  // Not modified counts as a good answer: it clears both the error and the failure count.
  subscriptions->OnFetched(id, NotModified());
  EXPECT_EQ(State(id).lastError, "");
  EXPECT_EQ(State(id).failureCount, 0);
}

// What an import would ask the user about refuses a list whole: no one is there to ask.
TEST_F(SubscriptionsTest, AListWithARuleAnImportWouldAskAboutIsRefusedWhole) {
  const RecordId id = AddList();
  FetchAnswering(id, Body(ListFile({{"a", "A"}})));
  struct Case {
    std::string body;
    const char* says;
  } refused[] = {
      {ListFile({{"x", "AdClass"}, {"任务栏", "Shell_TrayWnd"}}), "第 2 条规则"},
      {ListFile({{"x", "VantrelMainWindow"}}), "VantrelMainWindow"},
      {ListFile({{"x", "Windows.UI.Core.CoreWindow"}}), "Windows.UI.Core.CoreWindow"},
      {"{\"format\":\"vantrel-rules\",\"version\":1,\"kind\":\"popup\",\"rules\":[{\"title\":\"t\",\"class\":\"C\","
       "\"size\":\"0 x 0\",\"action\":\"关闭\",\"source\":\"\\\\\\\\server\\\\share\\\\ad.exe\"}]}",
       "server"},
  };
  for (const Case& c : refused) {
    subscriptions->UpdateNow(id);
    subscriptions->OnFetched(id, Body(c.body));
    EXPECT_NE(State(id).lastError.find(c.says), std::string::npos) << State(id).lastError;
    // After each refusal the first good copy, with only "a", keeps acting.
    EXPECT_EQ(Titles(subscriptions->ActingRules()), std::vector<std::string>{"a"}) << c.body;
  }
}

TEST_F(SubscriptionsTest, AFailingListLogsOncePerKindOfFailureNotAtEveryRetry) {
  const RecordId id = AddList();
  FetchAnswering(id, Body(ListFile({{"a", "A"}})));
  const std::size_t before = log.messages.size();
  // Three 404s in a row log a single line, naming the list by host because it has no name.
  for (int i = 0; i < 3; ++i) {
    subscriptions->UpdateNow(id);
    subscriptions->OnFetched(id, Failed(FetchFailure::kHttpStatus, 404));
  }
  ASSERT_EQ(log.messages.size(), before + 1);
  EXPECT_EQ(log.messages.back(), "     规则订阅 lists.example.org 更新失败：服务器返回错误 HTTP 404");
  // A different kind of failure logs once more, then stays quiet.
  for (int i = 0; i < 2; ++i) {
    subscriptions->UpdateNow(id);
    subscriptions->OnFetched(id, Failed(FetchFailure::kNetwork));
  }
  EXPECT_EQ(log.messages.size(), before + 2);
  // The failures survive a restart: the next retry of the same kind is still not logged.
  Open();
  subscriptions->UpdateNow(id);
  subscriptions->OnFetched(id, Failed(FetchFailure::kNetwork));
  EXPECT_EQ(log.messages.size(), before + 2);
  subscriptions->UpdateNow(id);
  subscriptions->OnFetched(id, NotModified());
  EXPECT_EQ(log.messages.back(), "     规则订阅 lists.example.org 已恢复更新");
}

TEST_F(SubscriptionsTest, FailuresBackOffAndTheLastGoodCopyKeepsActing) {
  const RecordId id = AddList();
  FetchAnswering(id, Body(ListFile({{"a", "A"}})));
  Advance(kUpdateInterval);
  // The waits count from the last try: 1 hour after the first failure, 4 hours after the second,
  // then a day. Each time, one second short fetches nothing and the full wait fetches again.
  const ClockSeconds waits[] = {3600, 4 * 3600, 24 * 3600};
  FetchAnswering(id, Failed(FetchFailure::kNetwork));
  for (const ClockSeconds wait : waits) {
    Advance(wait - 1);
    const std::size_t asked = fetcher.requests.size();
    subscriptions->Tick();
    EXPECT_EQ(fetcher.requests.size(), asked) << wait;
    Advance(1);
    FetchAnswering(id, Failed(FetchFailure::kNetwork));
    // Through every failure the last good copy keeps acting.
    EXPECT_EQ(Titles(subscriptions->ActingRules()), std::vector<std::string>{"a"});
  }
}

TEST_F(SubscriptionsTest, UpdatesNeverTouchTheUsersOwnRules) {
  RuleStore rules(db);
  // The user's own rule has the same title and class as the listed rule "a".
  PopupRule own = PopupRuleFromValues({"a", "A", "", "隐藏", "", "", ""});
  ASSERT_TRUE(rules.Add(own));
  const auto before = rules.LoadPopupRules();
  const RecordId id = AddList();
  FetchAnswering(id, Body(ListFile({{"a", "A"}, {"b", "B"}})));
  Advance(kUpdateInterval);
  FetchAnswering(id, Body(ListFile({{"c", "C"}})));
  // Remove returns no message on success. Neither the updates nor the removal change the user's
  // rule or its record.
  ASSERT_TRUE(subscriptions->Remove(id) == std::nullopt);
  const auto after = rules.LoadPopupRules();
  ASSERT_TRUE(before && after);
  ASSERT_EQ(after->size(), 1u);
  EXPECT_TRUE((*after)[0].SameRule((*before)[0]));
  EXPECT_EQ((*after)[0].record, (*before)[0].record);
  EXPECT_TRUE(subscriptions->AllRules().empty()) << "a removed list takes its rules with it";
}

TEST_F(SubscriptionsTest, TheLastGoodCopyIsKeptBesideTheDatabase) {
  const RecordId id = AddList();
  const std::string good = ListFile({{"a", "A"}});
  FetchAnswering(id, Body(good));
  subscriptions->UpdateNow(id);
  subscriptions->OnFetched(id, Body("garbage"));
  // The copy sits in the copy folder as "list-<id>.json"; the garbage answer did not overwrite it.
  // It is read in binary so the bytes compare exactly.
  std::ifstream in(fs::path(CopyFolder()) / ("list-" + std::to_string(id) + ".json"), std::ios::binary);
  ASSERT_TRUE(in);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), good);
}

TEST_F(SubscriptionsTest, AddressesAreCheckedAndSubscribedOnce) {
  // Refusals come back as the message shown to the user.
  EXPECT_EQ(std::get<std::string>(subscriptions->Add("http://lists.example.org/a.json")),
            "订阅地址必须以 https:// 开头（http:// 仅限 127.0.0.1 与 localhost）");
  AddList();
  EXPECT_EQ(std::get<std::string>(subscriptions->Add("https://lists.example.org/ads.json")), "该地址已经订阅");
  EXPECT_EQ(subscriptions->List().size(), 1u);
  // A list with no name is shown by its host.
  EXPECT_EQ(ShownSubscriptionName(subscriptions->List()[0]), "lists.example.org");
}

TEST_F(SubscriptionsTest, PolicyListsCannotBeRemovedOrSwitchedOffAndGoWhenWithdrawn) {
  const RecordId own = AddList("https://own.example.org/list.json");
  // The plain-http address is passed over. The user's own address is taken over as the
  // administrator's, so the policy adds only one new list.
  subscriptions->ApplyPolicy({"https://corp.example.org/list.json", "http://not-allowed.example.org/x",
                              "https://own.example.org/list.json"});
  // Neither list can be removed or switched off, and both attempts return the same message.
  ASSERT_EQ(subscriptions->List().size(), 2u) << "an address the rule refuses is passed over";
  for (const Subscription& s : subscriptions->List()) {
    EXPECT_TRUE(s.setByAdministrator) << s.address;
    EXPECT_EQ(subscriptions->Remove(s.id), std::string("此订阅由管理员设置，不能删除或停用"));
    EXPECT_EQ(subscriptions->SetEnabled(s.id, false), std::string("此订阅由管理员设置，不能删除或停用"));
  }
  Open();
  subscriptions->ApplyPolicy({"https://corp.example.org/list.json", "https://own.example.org/list.json"});
  EXPECT_EQ(subscriptions->List().size(), 2u);
  // The administrator's flag is stored, so it holds across a start.
  EXPECT_TRUE(subscriptions->Find(own)->setByAdministrator) << "kept across a start";
  subscriptions->Tick();
  // Neither list had been fetched, so both are due at the first Tick.
  EXPECT_EQ(fetcher.requests.size(), 2u) << "both are fetched";

  // A withdrawn address loses its list, and the one still in the policy stays.
  subscriptions->ApplyPolicy({"https://own.example.org/list.json"});
  ASSERT_EQ(subscriptions->List().size(), 1u);
  EXPECT_EQ(subscriptions->List()[0].address, "https://own.example.org/list.json");
}

TEST_F(SubscriptionsTest, AnAnswerForARemovedListIsDropped) {
  const RecordId id = AddList();
  subscriptions->Tick();
  // A fetch is out when the list is removed; its late answer must add neither rules nor a list.
  ASSERT_FALSE(subscriptions->Remove(id));
  subscriptions->OnFetched(id, Body(ListFile({{"a", "A"}})));
  EXPECT_TRUE(subscriptions->AllRules().empty());
  EXPECT_TRUE(subscriptions->List().empty());
}


// The window of the lists: its rows and its commands over the same lists

class SubscriptionWindowTest : public SubscriptionsTest {
 protected:
  void OpenWindow() {
    // OnCreated fills the view's rows at once, so the lists must be set up before the window
    // opens.
    commands = std::make_unique<SubscriptionWindowCommands>(*subscriptions);
    commands->OnCreated(view);
  }
  std::unique_ptr<SubscriptionWindowCommands> commands;
  fakes::FakeSubscriptionWindowView view;
};

TEST_F(SubscriptionWindowTest, EachRowShowsNameAddressRulesLastUpdateAndLastError) {
  const RecordId named = AddList("https://lists.example.org/ads.json");
  // The clock set here gives the row's last update time, shown to the minute.
  clock.now = {2026, 3, 4, 5, 6, 7};
  FetchAnswering(named, Body(ListFile({{"Ad", "AdWnd"}, {"Promo", "PromoWnd"}}, "广告清单")));
  AddList("http://127.0.0.1:8080/other.json");
  subscriptions->ApplyPolicy({"https://corp.example.org/list.json"});
  subscriptions->Tick();  // the other two go out

  OpenWindow();
  ASSERT_EQ(view.rows.size(), 3u);
  // A row holds the name, address, rule count as text, last update, last error, whether the list
  // is on and whether the administrator set it.
  EXPECT_EQ(view.rows[0], (SubscriptionRow{"广告清单", "https://lists.example.org/ads.json", "2", "2026-03-04 05:06", "",
                                           true, false}));
  // A list never fetched shows "从未" as its last update, and a fetch still out shows "正在更新…" in
  // place of an error.
  EXPECT_EQ(view.rows[1], (SubscriptionRow{"127.0.0.1", "http://127.0.0.1:8080/other.json", "0", "从未", "正在更新…",
                                           true, false}))
      << "without a name the host names it; a fetch out says so";
  EXPECT_EQ(view.rows[2].name, "corp.example.org（管理员）");
  EXPECT_TRUE(view.rows[2].setByAdministrator);

  const RecordId other = subscriptions->List()[1].id;
  subscriptions->OnFetched(other, Failed(FetchFailure::kHttpStatus, 404));
  const int shown = view.rowsShown;
  // OnTick redraws the rows only when something changed; rowsShown counts the redraws.
  commands->OnTick();
  EXPECT_EQ(view.rowsShown, shown + 1) << "an answer that arrived shows at the next tick";
  EXPECT_EQ(view.rows[1].lastError, DescribeFetchFailure(Failed(FetchFailure::kHttpStatus, 404)));
  EXPECT_EQ(view.rows[1].lastUpdate, "从未");
  commands->OnTick();
  EXPECT_EQ(view.rowsShown, shown + 1) << "nothing changed: the rows are left as they are";
}

TEST_F(SubscriptionWindowTest, AddTakesTheTypedAddressAndFetchesItAtOnceOrSaysWhyNot) {
  OpenWindow();
  const struct {
    std::string address;
    std::string warning;
  } refused[] = {
      {"", "请输入订阅地址"},
      {"http://lists.example.org/a.json", "订阅地址必须以 https:// 开头（http:// 仅限 127.0.0.1 与 localhost）"},
      {"https://user:pw@lists.example.org/a.json", "订阅地址不能包含用户名或密码"},
  };
  // Each refusal shows one warning and leaves the typed address in the field.
  for (const auto& c : refused) {
    view.address = c.address;
    view.warnings.clear();
    commands->OnAdd();
    EXPECT_EQ(view.warnings, std::vector<std::string>{c.warning}) << c.address;
    EXPECT_EQ(view.address, c.address) << "a refused address stays to be mended";
  }
  EXPECT_TRUE(subscriptions->List().empty());
  EXPECT_TRUE(fetcher.requests.empty());

  view.warnings.clear();
  view.address = "http://127.0.0.1:8080/ads.json";
  commands->OnAdd();
  EXPECT_TRUE(view.warnings.empty());
  // An accepted address clears the field, adds a row marked as updating, and starts its fetch
  // during OnAdd itself.
  EXPECT_EQ(view.address, "");
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].lastError, "正在更新…");
  ASSERT_EQ(fetcher.requests.size(), 1u) << "fetched at once, not at the next tick";
  const RecordId id = fetcher.requests[0].subscription;
  subscriptions->OnFetched(id, Body(ListFile({{"Ad", "AdWnd"}}, "我的清单")));
  commands->OnTick();
  EXPECT_EQ(view.rows[0].name, "我的清单");
  EXPECT_EQ(view.rows[0].ruleCount, "1");
  EXPECT_EQ(view.rows[0].lastError, "");

  // The same address typed again is refused as already subscribed.
  view.address = "http://127.0.0.1:8080/ads.json";
  commands->OnAdd();
  EXPECT_EQ(view.warnings, std::vector<std::string>{"该地址已经订阅"});
}

TEST_F(SubscriptionWindowTest, RemoveAndTheSwitchRefuseTheAdministratorsListAndActOnTheUsers) {
  const RecordId own = AddList("https://own.example.org/list.json");
  subscriptions->ApplyPolicy({"https://corp.example.org/list.json"});
  OpenWindow();
  ASSERT_EQ(view.rows.size(), 2u);

  // With nothing selected, Remove and Update now both warn and fetch nothing.
  commands->OnRemove();
  commands->OnUpdateNow();
  EXPECT_EQ(view.warnings, (std::vector<std::string>{"请先选择一个订阅", "请先选择一个订阅"}));
  EXPECT_TRUE(fetcher.requests.empty());
  view.warnings.clear();

  view.selection = 1;  // the administrator's
  commands->OnRemove();
  // OnSwitched takes a row index, not the selection. The refused switch is redrawn as on, so the
  // box shows the list's real state.
  commands->OnSwitched(1, false);
  EXPECT_EQ(view.warnings, (std::vector<std::string>{"此订阅由管理员设置，不能删除或停用",
                                                      "此订阅由管理员设置，不能删除或停用"}));
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_TRUE(view.rows[1].enabled) << "the refused box shows the list as it is";
  EXPECT_TRUE(subscriptions->List()[1].enabled);
  view.warnings.clear();

  // Update now fetches the selected list even when the administrator set it.
  commands->OnUpdateNow();
  ASSERT_EQ(fetcher.requests.size(), 1u);
  EXPECT_EQ(fetcher.requests[0].subscription, subscriptions->List()[1].id) << "the selected list is fetched";

  // Row 0 is the user's own list, so it can be switched off and then removed, leaving only the
  // administrator's row.
  commands->OnSwitched(0, false);
  EXPECT_FALSE(State(own).enabled);
  EXPECT_FALSE(view.rows[0].enabled);
  view.selection = 0;
  commands->OnRemove();
  EXPECT_TRUE(view.warnings.empty());
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(subscriptions->Find(own), nullptr);
  EXPECT_EQ(view.rows[0].address, "https://corp.example.org/list.json");
}

}  // namespace
}  // namespace vantrel
