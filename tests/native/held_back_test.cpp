// The rules the hook in other programs reads: which rules are published, the shared
// block's layout as the hook walks it, and what the program does with a window the hook
// held back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_desktop.h"
#include "fakes/feature_rigs.h"
#include "fakes/rule_fixtures.h"
#include "platform/held_back_table.h"
#include "popup/held_back_rules.h"
#include "popup/popup_monitor.h"

namespace vantrel {
namespace {

using fakes::FakeWindow;

std::string AsciiLower(const std::string& s) {
  std::string out = s;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}
const FoldText kFold = AsciiLower;

// A block as the program publishes it, for the hook to read.
std::vector<std::uint8_t> Block(const std::vector<HeldBackRule>& rules, std::size_t size = 4096) {
  std::vector<std::uint8_t> block(size, 0);
  std::size_t published = 0;
  const std::vector<std::uint8_t> entries = EncodeHeldBackEntries(rules, size - kHeldBackHeaderSize, &published);
  EXPECT_TRUE(StoreHeldBackTable(block.data(), block.size(), 77, 0x1234, 5, entries,
                                 static_cast<std::uint32_t>(published)));
  return block;
}

struct Probe {
  std::u16string className, title;
  int width = 400, height = 300;
  HeldBackWindow View() const {
    return {className.data(), className.size(), title.data(), title.size(), width, height};
  }
};

bool Matches(const std::vector<std::uint8_t>& block, const Probe& probe) {
  return HeldBackBlockMatches(block.data(), block.size(), probe.View());
}

HeldBackRule Rule(std::string cls, std::optional<std::string> title, std::optional<std::pair<int, int>> size = {},
                  HeldBackAction action = HeldBackAction::kClose) {
  return HeldBackRule{std::move(cls), std::move(title), action, size};
}

TEST(HeldBackTable, TheHookTakesExactlyTheWindowsARuleNames) {
  const std::vector<std::uint8_t> block =
      Block({Rule("adclass", "buy now"), Rule("anytitle", std::nullopt), Rule("sized", std::nullopt, {{400, 300}}),
             Rule("untitled", ""), Rule("广告窗", "限时优惠 🎁")});
  struct Case {
    const char* what;
    Probe probe;
    bool held;
  } cases[] = {
      {"class and title", {u"adclass", u"buy now"}, true},
      {"same class, another title", {u"adclass", u"buy now!"}, false},
      {"a title that is the start of the rule's", {u"adclass", u"buy"}, false},
      {"a class in no rule", {u"other", u"buy now"}, false},
      {"a class that is the start of a rule's", {u"adclas", u"buy now"}, false},
      {"any title", {u"anytitle", u"whatever it says"}, true},
      {"any title, untitled", {u"anytitle", u""}, true},
      {"the rule's size", {u"sized", u"x", 400, 300}, true},
      {"another width", {u"sized", u"x", 401, 300}, false},
      {"another height", {u"sized", u"x", 400, 299}, false},
      {"an untitled window for the untitled rule", {u"untitled", u""}, true},
      {"a titled window for the untitled rule", {u"untitled", u"t"}, false},
      {"texts outside ASCII, a surrogate pair among them", {u"广告窗", u"限时优惠 🎁"}, true},
      {"the same without the pair", {u"广告窗", u"限时优惠 "}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(block, c.probe), c.held) << c.what;
}

TEST(HeldBackTable, TheFirstQuestionIsTheClassAlone) {
  const std::vector<std::uint8_t> block = Block({Rule("adclass", "buy now", {{400, 300}}), Rule("广告窗", "")});
  const HeldBackHeader header = *ReadHeldBackHeader(block.data(), block.size());
  const auto names = [&](std::u16string cls) {
    return HeldBackTableNamesClass(block.data(), block.size(), header, cls.data(), cls.size());
  };
  EXPECT_TRUE(names(u"adclass")) << "whatever the rule's title and size";
  EXPECT_TRUE(names(u"广告窗"));
  EXPECT_FALSE(names(u"adclas"));
  EXPECT_FALSE(names(u"adclasss"));
  EXPECT_FALSE(names(u"other"));
}

TEST(HeldBackTable, NothingIsHeldBackFromABlockThatIsNotACompleteTable) {
  const Probe ad{u"adclass", u"buy now"};
  const std::vector<std::uint8_t> good = Block({Rule("other", std::nullopt), Rule("adclass", "buy now")});
  ASSERT_TRUE(Matches(good, ad));
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
  } cases[] = {
      {"a write under way (odd sequence)", 4, 3},
      {"another magic word", 0, 0},
      {"an older layout", 8, 1},
      {"a newer layout", 8, 3},
      {"a count that ends before the rule", 16, 1},
      {"entry bytes past the block", 23, 0x7F},
      {"a first entry whose class runs past the entries", kHeldBackHeaderSize + 1, 0x40},
      {"a first entry whose title runs past the entries", kHeldBackHeaderSize + 2, 0x00},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> block = good;
    block[c.offset] = c.value;
    // An entry that runs past the others ends the walk before the rule that would match.
    if (c.offset == kHeldBackHeaderSize + 2) block[c.offset + 1] = 0x7F;
    EXPECT_FALSE(Matches(block, ad)) << c.what;
  }
  EXPECT_FALSE(HeldBackBlockMatches(nullptr, 0, ad.View())) << "no block";
  EXPECT_FALSE(HeldBackBlockMatches(good.data(), kHeldBackHeaderSize - 1, ad.View())) << "shorter than a header";
  EXPECT_FALSE(HeldBackBlockMatches(good.data(), kHeldBackHeaderSize + 8, ad.View())) << "cut inside the entries";
}

TEST(HeldBackTable, EveryCutAndEveryByteChangedStaysInsideTheBlock) {
  // The hook reads memory another program wrote: whatever it holds, the walk stays inside
  // it (AddressSanitizer runs this suite), and a table cut short holds nothing back.
  const std::vector<std::uint8_t> good = Block({Rule("a", "b", {{1, 2}}), Rule("cc", std::nullopt)}, 160);
  const Probe probe{u"cc", u"t"};
  const std::size_t end = kHeldBackHeaderSize + ReadHeldBackHeader(good.data(), good.size())->entryBytes;
  for (std::size_t size = 0; size <= good.size(); ++size) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(HeldBackBlockMatches(cut.data(), cut.size(), probe.View()), size >= end) << "cut at " << size;
  }
  // The second entry's two class units are its last four bytes.
  const std::size_t classAt = end - 4;
  for (std::size_t at = 0; at < good.size(); ++at)
    for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
      std::vector<std::uint8_t> changed = good;
      changed[at] = value;
      const bool held = HeldBackBlockMatches(changed.data(), changed.size(), probe.View());
      if (at >= classAt && at < classAt + 4 && value != good[at]) EXPECT_FALSE(held) << "class byte " << at;
    }
}

TEST(HeldBackTable, HeaderCarriesTheOwnerAndReceiverAndEachWriteMovesTheSequence) {
  std::vector<std::uint8_t> block = Block({Rule("adclass", std::nullopt)});
  const std::optional<HeldBackHeader> first = ReadHeldBackHeader(block.data(), block.size());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ownerProcessId, 77u);
  EXPECT_EQ(first->receiver, 0x1234u);
  EXPECT_EQ(first->entryCount, 1u);
  EXPECT_EQ(first->generation, 5u);
  EXPECT_EQ(first->sequence % 2, 0u);
  ASSERT_TRUE(StoreHeldBackTable(block.data(), block.size(), 78, 0x99, 0, {}, 0));  // emptied and given up
  const std::optional<HeldBackHeader> second = ReadHeldBackHeader(block.data(), block.size());
  ASSERT_TRUE(second);
  EXPECT_GT(second->sequence, first->sequence);
  EXPECT_EQ(second->generation, 0u);
  EXPECT_EQ(second->ownerProcessId, 78u);
  EXPECT_FALSE(Matches(block, {u"adclass", u""})) << "an emptied table holds nothing back";
  std::vector<std::uint8_t> small(kHeldBackHeaderSize + 4, 0);
  const std::vector<std::uint8_t> entries = EncodeHeldBackEntries(std::vector{Rule("adclass", std::nullopt)}, 1000);
  EXPECT_FALSE(StoreHeldBackTable(small.data(), small.size(), 1, 1, 1, entries, 1)) << "entries that do not fit";
}

// A reader never takes a table half written: while one thread writes two tables in turn,
// a window that only a mix of the two would take (the first's class, the second's title) is
// never held back.
TEST(HeldBackTable, AReaderDuringWritesSeesOneWholeTableOrNone) {
  std::vector<std::uint8_t> block(4096, 0);
  const std::vector<std::uint8_t> first = EncodeHeldBackEntries(std::vector{Rule("xxxxxxxx", "aaaaaaaa")}, 4000);
  const std::vector<std::uint8_t> second = EncodeHeldBackEntries(std::vector{Rule("yyyyyyyy", "bbbbbbbb")}, 4000);
  ASSERT_TRUE(StoreHeldBackTable(block.data(), block.size(), 1, 1, 1, first, 1));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 200000; ++i)
      StoreHeldBackTable(block.data(), block.size(), 1, 1, 1, i % 2 ? first : second, 1);
    done = true;
  });
  const Probe mixed{u"xxxxxxxx", u"bbbbbbbb"};
  const Probe whole{u"xxxxxxxx", u"aaaaaaaa"};
  int held = 0, wholeSeen = 0;
  while (!done) {
    if (HeldBackBlockMatches(block.data(), block.size(), mixed.View())) ++held;
    if (HeldBackBlockMatches(block.data(), block.size(), whole.View())) ++wholeSeen;
  }
  writer.join();
  EXPECT_EQ(held, 0) << "a torn table held a window back";
  std::printf("the whole first table was read %d times while it was being rewritten\n", wholeSeen);
}

TEST(HeldBackTable, EntriesStopAtTheCapacityAndCountWhatWasPublished) {
  std::vector<HeldBackRule> rules;
  for (int i = 0; i < 100; ++i) rules.push_back(Rule("class" + std::to_string(i), std::nullopt));
  std::size_t published = 0;
  const std::vector<std::uint8_t> entries = EncodeHeldBackEntries(rules, 200, &published);
  EXPECT_LE(entries.size(), 200u);
  EXPECT_GT(published, 0u);
  EXPECT_LT(published, 100u);
}

TEST(HeldBackTable, Utf8ToUtf16) {
  EXPECT_EQ(Utf16OfUtf8("ad"), u"ad");
  EXPECT_EQ(Utf16OfUtf8("限时"), u"限时");
  EXPECT_EQ(Utf16OfUtf8("\xF0\x9F\x8E\x81"), u"\U0001F381");
  EXPECT_EQ(Utf16OfUtf8("a\xFF"), u"a\uFFFD") << "a byte that starts nothing";
  EXPECT_EQ(Utf16OfUtf8("\xE9\x99"), u"\uFFFD\uFFFD") << "cut short";
  EXPECT_EQ(Utf16OfUtf8("\xC0\xAF"), u"\uFFFD\uFFFD") << "overlong";
  EXPECT_EQ(Utf16OfUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "a surrogate";
}

// The hook reads a block only when all of its view lies in readable committed pages: a
// block made first by another program with only its first page committed (as vsquat makes
// one) would fault every program the hook runs in at its next window.
TEST(HeldBackTable, AViewIsReadOnlyWhenEveryPageOfItIsCommittedAndReadable) {
  constexpr std::uintptr_t kView = 0x10000, kPage = 0x1000, kSize = 16 * kPage;
  const MemoryRegion all{kView, kSize, true, true};
  const MemoryRegion firstPage{kView, kPage, true, true};
  const MemoryRegion reservedRest{kView + kPage, kSize - kPage, false, false};
  const MemoryRegion committedRest{kView + kPage, kSize - kPage, true, true};
  const MemoryRegion guardedRest{kView + kPage, kSize - kPage, true, false};
  const MemoryRegion reaching{kView - 4 * kPage, kSize + 8 * kPage, true, true};  // begins before, ends after
  const MemoryRegion stuck{kView + kPage, 0, true, true};                          // says nothing new
  const struct {
    const char* name;
    std::vector<MemoryRegion> regions;  // what the system says, in address order
    bool readable;
  } cases[] = {
      {"one committed region", {all}, true},
      {"one region reaching past both ends", {reaching}, true},
      {"two committed regions", {firstPage, committedRest}, true},
      {"the first page committed, the rest reserved", {firstPage, reservedRest}, false},
      {"the rest a guard page or no access", {firstPage, guardedRest}, false},
      {"nothing committed", {{kView, kSize, false, false}}, false},
      {"a region the system cannot describe", {firstPage}, false},
      {"a description that does not move on", {firstPage, stuck}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::uintptr_t> asked;
    const auto query = [&](std::uintptr_t address, MemoryRegion* region) {
      asked.push_back(address);
      for (const MemoryRegion& r : c.regions) {
        if (address >= r.base && (address < r.base + r.size || (r.size == 0 && address == r.base))) {
          *region = r;
          return true;
        }
      }
      return false;
    };
    EXPECT_EQ(WhollyReadable(kView, kSize, query), c.readable) << c.name;
    EXPECT_LE(asked.size(), c.regions.size() + 1) << c.name << ": each region asked about once, and one more at most";
    for (std::uintptr_t address : asked) EXPECT_TRUE(address >= kView && address < kView + kSize) << c.name;
  }
  // An empty view asks nothing; one that wraps around the address space is refused.
  int calls = 0;
  const auto counting = [&](std::uintptr_t, MemoryRegion*) { return ++calls, false; };
  EXPECT_TRUE(WhollyReadable(kView, 0, counting));
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(WhollyReadable(~std::uintptr_t{0} - kPage, kSize, [](std::uintptr_t, MemoryRegion*) { return true; }));
}

TEST(HeldBackRules, OnlyRulesThatNameAnOrdinaryClassArePublished) {
  std::vector<PopupRule> all;
  const auto row = [&](const std::string& title, const std::string& cls, const std::string& size,
                       const std::string& action) { all.push_back(fixtures::Popup({title, cls, size, action, ""})); };
  row("Buy Now", "AdClass", "0 x 0", "关闭");
  row("", "AnyTitle", "800 x 600", "隐藏");
  row("未知窗口", "Untitled", "0 x 0", "关闭");
  row("Title only", "", "0 x 0", "关闭");
  row("Taskbar", "Shell_TrayWnd", "0 x 0", "关闭");
  row("Mine", "VantrelMainWindow", "0 x 0", "隐藏");
  row("Odd size", "Odd", "0800 x 600", "关闭");
  row("Broken size", "Broken", "800x600", "关闭");
  row("Other word", "Other", "0 x 0", "whatever");
  // The hook cannot read a title pattern or a window's program: the event's turn decides.
  all.push_back(fixtures::Popup({"Buy *", "Pattern", "0 x 0", "关闭", "", "标题通配"}));
  all.push_back(fixtures::Popup({"", "Program", "0 x 0", "关闭", "C:\\a.exe", "来源程序"}));
  all.push_back(fixtures::Popup({"Limited", "Limited", "0 x 0", "关闭", "C:\\a.exe", "", "是"}));
  const std::vector<HeldBackRule> expected = {
      Rule("adclass", "buy now"),
      Rule("anytitle", std::nullopt, {{800, 600}}, HeldBackAction::kHide),
      Rule("untitled", ""),
      Rule("other", "other word"),  // any action but hide closes, as the passes do
  };
  EXPECT_EQ(HeldBackRulesOf(fixtures::ListOf(std::move(all)), kFold), expected);
}

class HeldBackWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.forceClose.on = false;
    rig.monitor.StartCounting();
    rig.monitor.StartInterception();
  }
  void AddRule(const std::string& cls, const std::string& action) {
    rig.AddRule({std::to_string(rig.rules.Size() + 1), "Ad", cls, "0 x 0", action, "", "", "1"});
  }
  // A window the hook hid as it was shown.
  WindowHandle HeldBack(const std::string& cls, std::uint32_t processId = 7) {
    FakeWindow w{0, processId, 1, "Ad", cls};
    w.visible = false;
    return desktop.windows.Add(w);
  }
  void Pass() { rig.monitor.RunInterceptionPass(); }
  std::size_t Lines(const std::string& line) const {
    const std::string& log = rig.log.text;
    std::size_t n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  fakes::PopupMonitorRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
};

TEST_F(HeldBackWindowTest, AHiddenHeldBackWindowIsActedOnLoggedAndCountedOnce) {
  AddRule("HideAd", "隐藏");
  AddRule("CloseAd", "关闭");
  const WindowHandle hide = HeldBack("HideAd"), close = HeldBack("CloseAd");
  EXPECT_TRUE(rig.monitor.OnHeldBackWindow(hide)) << "a hide rule takes it though it is not visible";
  EXPECT_TRUE(rig.monitor.OnHeldBackWindow(close));
  rig.monitor.OnForeignWindowEvent(hide);  // its create event, coming late
  rig.monitor.OnForeignWindowEvent(close);
  EXPECT_TRUE(rig.monitor.OnHeldBackWindow(close)) << "dealt with already: not to be shown again";
  Pass();
  Pass();
  EXPECT_EQ(desktop.windows.actions,
            (std::vector<std::string>{"hide " + std::to_string(hide), "close " + std::to_string(close)}));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 2u);
  EXPECT_EQ(Lines("     隐藏弹窗 Ad"), 1u);
  EXPECT_EQ(Lines("     拦截弹窗 Ad"), 1u);
}

TEST_F(HeldBackWindowTest, AWindowNoRuleTakesIsToBeShownAgain) {
  desktop.self.processId = 4242;
  AddRule("Ad", "关闭");
  const WindowHandle other = HeldBack("NotInAnyRule");
  const WindowHandle own = HeldBack("Ad", 4242);
  EXPECT_FALSE(rig.monitor.OnHeldBackWindow(other)) << "no rule";
  EXPECT_FALSE(rig.monitor.OnHeldBackWindow(own)) << "protected";
  EXPECT_FALSE(rig.monitor.OnHeldBackWindow(0));
  rig.monitor.StopInterception();
  const WindowHandle whileStopped = HeldBack("Ad");
  EXPECT_FALSE(rig.monitor.OnHeldBackWindow(whileStopped)) << "interception off";
  EXPECT_TRUE(desktop.windows.actions.empty());
  EXPECT_EQ(rig.monitor.InterceptionCount(), 0u);
}

// ---- giving a held-back window back ----

// Restored in the same half second as the hook's hide: the window is not "dealt with" any
// more, so should the hook hold it back at the restore's activation, the program gives it
// back (shown, activated) instead of keeping it hidden for good.
TEST_F(HeldBackWindowTest, AWindowRestoredAtOnceIsGivenBackNotKeptHidden) {
  AddRule("HideAd", "隐藏");
  const WindowHandle ad = HeldBack("HideAd");
  ASSERT_TRUE(rig.monitor.OnHeldBackWindow(ad));
  rig.monitor.OnInstantTimer();
  ASSERT_EQ(rig.monitor.Hidden().List().size(), 1u);
  ASSERT_TRUE(rig.monitor.Hidden().Restore(rig.monitor.Hidden().List().at(0)));
  EXPECT_TRUE(desktop.windows.IsVisible(ad));
  desktop.windows.windows.back().visible = false;  // held back again as it is activated
  EXPECT_FALSE(rig.monitor.OnHeldBackWindow(ad)) << "given back: the program shows it";
  Pass();
  rig.monitor.OnForeignWindowEvent(ad);
  EXPECT_EQ(desktop.windows.actions, (std::vector<std::string>{"hide " + std::to_string(ad),
                                                               "show " + std::to_string(ad)}));
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(Lines("     隐藏弹窗 Ad"), 1u);
  EXPECT_EQ(Lines("     恢复弹窗 Ad"), 1u);
}

// Restored later: every activation the hook might still report (a click on the window) is
// given back, never acted on, logged or counted; the passes leave it shown.
TEST_F(HeldBackWindowTest, AWindowRestoredLaterIsGivenBackAtEveryActivation) {
  AddRule("HideAd", "隐藏");
  const WindowHandle ad = HeldBack("HideAd");
  ASSERT_TRUE(rig.monitor.OnHeldBackWindow(ad));
  desktop.clock.ticks += 3000;
  ASSERT_TRUE(rig.monitor.Hidden().Restore(rig.monitor.Hidden().List().at(0)));
  for (int click = 0; click < 3; ++click) {
    desktop.clock.ticks += 700;
    EXPECT_FALSE(rig.monitor.OnHeldBackWindow(ad)) << "click " << click;
    Pass();
    EXPECT_TRUE(desktop.windows.IsVisible(ad)) << "click " << click;
  }
  rig.monitor.OnInstantTimer();
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(Lines("     隐藏弹窗 Ad"), 1u);
}

// A close rule's window the hook hid and that ignores WM_CLOSE stays hidden: it is offered
// back like a hidden one, told once however often it is sent WM_CLOSE again, and once
// given back its rule leaves it alone.
TEST_F(HeldBackWindowTest, AHeldBackWindowWhoseCloseFailsIsOfferedBack) {
  rig.forceClose.on = false;
  AddRule("CloseAd", "关闭");
  const WindowHandle ad = HeldBack("CloseAd");
  desktop.windows.windows.back().ignoresClose = true;
  ASSERT_TRUE(rig.monitor.OnHeldBackWindow(ad));
  for (int pass = 0; pass < 3; ++pass) {
    desktop.clock.ticks += 2000;
    Pass();
    desktop.eventLoop.DispatchPending();
  }
  ASSERT_TRUE(desktop.windows.Exists(ad));
  EXPECT_EQ(std::count(desktop.windows.actions.begin(), desktop.windows.actions.end(), "close " + std::to_string(ad)),
            4) << "sent WM_CLOSE at every pass";
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u) << "counted once";
  EXPECT_EQ(Lines("     拦截弹窗 Ad"), 1u) << "logged once";
  const std::vector<HiddenWindow> offered = rig.monitor.Hidden().List();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].window, ad);
  ASSERT_TRUE(rig.monitor.Hidden().Restore(offered[0]));
  desktop.windows.actions.clear();
  for (int pass = 0; pass < 2; ++pass) {
    desktop.clock.ticks += 2000;
    Pass();
  }
  EXPECT_TRUE(desktop.windows.actions.empty()) << "its rule leaves the window given back alone";
  EXPECT_TRUE(desktop.windows.IsVisible(ad));
}

TEST_F(HeldBackWindowTest, AHeldBackWindowRestoredBeforeItsForceCloseIsNotForced) {
  rig.forceClose.on = true;
  AddRule("CloseAd", "关闭");
  const WindowHandle ad = HeldBack("CloseAd");
  desktop.windows.windows.back().ignoresClose = true;
  ASSERT_TRUE(rig.monitor.OnHeldBackWindow(ad));
  ASSERT_EQ(desktop.timers.Period(TimerId::强制关闭), 1000);
  desktop.clock.ticks += 400;
  ASSERT_TRUE(rig.monitor.Hidden().Restore(rig.monitor.Hidden().List().at(0)));
  EXPECT_EQ(desktop.timers.Period(TimerId::强制关闭), 0) << "nothing waits to be forced";
  desktop.clock.ticks += 1000;
  rig.monitor.OnForceCloseTimer();
  EXPECT_TRUE(desktop.windows.Exists(ad));
  EXPECT_TRUE(desktop.windows.IsVisible(ad));
}

// Two rules that both take the window: the first acts, alone.
TEST_F(HeldBackWindowTest, AWindowTwoRulesTakeIsActedOnByTheFirstAlone) {
  rig.AddRule({"1", "Ad", "TwiceAd", "0 x 0", "隐藏", "", "", "41"});
  rig.AddRule({"2", "", "TwiceAd", "0 x 0", "关闭", "", "", "42"});
  const WindowHandle ad = HeldBack("TwiceAd");
  ASSERT_TRUE(rig.monitor.OnHeldBackWindow(ad));
  rig.monitor.OnInstantTimer();
  EXPECT_EQ(desktop.windows.actions, std::vector<std::string>{"hide " + std::to_string(ad)});
  EXPECT_EQ(rig.monitor.InterceptionCount(), 1u);
  EXPECT_EQ(rig.hits.popup, std::vector<RecordId>{41});
  EXPECT_EQ(rig.LogLines(), 2) << "the switch's line and one for the window";
}

}  // namespace
}  // namespace vantrel
