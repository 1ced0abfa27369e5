/*
 * Tests for the rule-file feature at three levels. The text format comes first: SerializeRulePack
 * and ParseRulePack turn a RulePack into JSON text and back, and every refusal comes back as a
 * RulePackError that DescribeRulePackError turns into a Chinese message. The database's
 * all-or-nothing ExecuteTexts comes next. RulePackCommands is then driven on a fake desktop:
 * export writes a file, and import reads it, merges it with PlanMerge, may ask a review question,
 * inserts in one transaction, then refills and shows a list. Last, the App's list menus and file
 * drops reach those commands. The fake desktop's queues (save and open paths, answers, menu
 * choices) must be filled before the call that uses them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/rule_pack_commands.h"
#include "fakes/fake_desktop.h"
#include "fakes/rule_pack_rig.h"
#include "fakes/test_folder.h"
#include "platform/dialog_folder.h"
#include "platform/utf8_path.h"
#include "popup/popup_list_commands.h"
#include "process/process_lists.h"
#include "storage/rule_file.h"
#include "storage/rule_pack.h"
#include "fakes/statement_texts.h"

namespace vantrel {

using namespace fixtures;
namespace {

namespace fs = std::filesystem;

// Concatenates count copies of unit, so count 0 gives an empty string. Repeat("标", 255) is 255
// characters but 765 bytes, which is the gap the length tests depend on.
std::string Repeat(const std::string& unit, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// Reads the whole file in binary mode so the bytes are compared exactly as stored. A file that
// cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates any existing content. Binary mode keeps "\r\n" and other bytes unchanged, and the
// explicit size keeps embedded NUL bytes that a C string would cut off.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Values a shared file may well hold: SQL's own punctuation, quotes of every kind,
// emoji, other scripts, control characters, and the longest value the table stores. The
// action is one of the two a file may hold.
std::vector<PopupRule> HostilePopupRules() {
  // Five rules: quoting and SQL comment text, a tab and line break inside a title, a row at
  // exactly 255 characters in every field, control bytes in the size, and a rule whose only target
  // is its class. 关闭 reads back as close and 隐藏 as hide (see the action tests).
  return PopupRulesOf({
      {"it's \"free\" -- 100%; drop table 弹窗拦截;", "Ad'Class", "800 x 600", "关闭", "C:\\Ads\\ad.exe"},
      {"每日热点 🎉 Deal\t\r\n", "Chrome_WidgetWin_1", "0 x 0", "隐藏", ""},
      {Repeat("标", 255), Repeat("c", 255), Repeat("9", 255), "隐藏", Repeat("\\", 255)},
      {"', '', '', '', ''); --", "/* not a comment */", "\x01\x1f", "关闭", "D:\\软件\\广告.exe"},
      {"", "C", "", "关闭", ""},  // every field but the class and action empty (a rule needs a class or a title)
  });
}

// A database may hold an action of neither kind (written by another program); such a rule
// closes, and its export says so, so the file imports.
TEST(RulePackFormat, AnActionOfNeitherKindIsExportedAsTheCloseItActsAs) {
  // Both rules hold action text the parser refuses ("删除" and the empty string, compare the
  // BadAction cases). The round trip succeeds only if serialization writes these rules with the
  // close action.
  RulePack pack;
  pack.kind = RuleKind::Popup;
  pack.popupRules = PopupRulesOf({{"t", "C", "0 x 0", "删除", ""}, {"u", "C", "0 x 0", "", ""}});
  const RulePackResult back = ParseRulePack(SerializeRulePack(pack));
  ASSERT_TRUE(std::holds_alternative<RulePack>(back));
  for (const PopupRule& rule : std::get<RulePack>(back).popupRules) {
    // After the round trip each rule is a plain close rule: its unreadableAction is empty, so
    // nothing of the odd text survives the file.
    EXPECT_EQ(rule.action, PopupAction::kClose);
    EXPECT_FALSE(rule.unreadableAction.has_value());
  }
}

std::vector<ProcessRule> HostileProcessRules() {
  // Process rules with an apostrophe and SQL comment in the title, a rule text of two "*"-joined
  // entries, and 255-character title, rule text and path values.
  return ProcessRulesOf({
      {"Player's \"main\" -- window;", "player.exe", "更新程序：update.exe*托盘：tray.exe", "C:\\Player\\player.exe"},
      {"未知标题", "🎮game.exe", Repeat("规", 255), "未知路径"},
      {Repeat("'", 255), "x;--.exe", "", Repeat("路", 255)},
  });
}

// head is the file-level keys without braces. The default is a valid version-1 popup header, and
// callers pass their own to produce header faults. An empty rules string gives an empty list.
std::string PopupPack(const std::string& rules, const std::string& head = R"("format":"vantrel-rules","version":1,"kind":"popup")") {
  return "{" + head + R"(,"rules":[)" + rules + "]}";
}

// Always a valid version-1 process header around the given rule objects.
std::string ProcessPack(const std::string& rules) {
  return R"({"format":"vantrel-rules","version":1,"kind":"process","rules":[)" + rules + "]}";
}

// ruleText goes into the JSON unescaped, so callers pass text containing no double quote and no
// backslash.
std::string ProcessEntry(const std::string& ruleText) {
  return R"({"title":"t","program":"main.exe","ruleText":")" + ruleText + R"(","path":""})";
}

// `count` entries joined by "*", each one letter: 65 of them fit in the 255 characters a
// field may hold.
std::string RuleTextOf(std::size_t count) {
  // Worked example: count 3 gives "x*x*x", 5 characters; count 65 gives 129 characters. That is
  // under the 255-character field limit, so the refusal of 65 entries comes from the entry count
  // alone. Count 0 gives an empty string.
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i ? "*x" : "x";
  return text;
}

std::string PopupEntry(const std::string& title, const std::string& cls = "C") {
  return R"({"title":")" + title + R"(","class":")" + cls + R"(","size":"0 x 0","action":"关闭","source":""})";
}

// ---------------------------------------------------------------- the file format

TEST(RulePackFormat, BothKindsReadBackFieldForFieldInOrderWithHostileValues) {
  // The popup half compares every field at the same index, so both content and order must survive
  // serialization. The message on each check names the failing rule's index.
  RulePack popups;
  popups.kind = RuleKind::Popup;
  popups.popupRules = HostilePopupRules();
  const RulePackResult popupsBack = ParseRulePack(SerializeRulePack(popups));
  ASSERT_TRUE(std::holds_alternative<RulePack>(popupsBack));
  const RulePack& p = std::get<RulePack>(popupsBack);
  EXPECT_EQ(p.kind, RuleKind::Popup);
  ASSERT_EQ(p.popupRules.size(), popups.popupRules.size());
  for (std::size_t i = 0; i < p.popupRules.size(); ++i) {
    EXPECT_EQ(p.popupRules[i].title, popups.popupRules[i].title) << i;
    EXPECT_EQ(p.popupRules[i].className, popups.popupRules[i].className) << i;
    EXPECT_EQ(p.popupRules[i].size, popups.popupRules[i].size) << i;
    EXPECT_EQ(p.popupRules[i].action, popups.popupRules[i].action) << i;
    EXPECT_EQ(p.popupRules[i].sourcePath, popups.popupRules[i].sourcePath) << i;
  }

  RulePack processes;
  processes.kind = RuleKind::Process;
  processes.processRules = HostileProcessRules();
  // The serialized text is kept so its raw form can be checked after parsing, not only the values
  // it carries.
  const std::string text = SerializeRulePack(processes);
  const RulePackResult processesBack = ParseRulePack(text);
  ASSERT_TRUE(std::holds_alternative<RulePack>(processesBack));
  const RulePack& q = std::get<RulePack>(processesBack);
  EXPECT_EQ(q.kind, RuleKind::Process);
  ASSERT_EQ(q.processRules.size(), processes.processRules.size());
  for (std::size_t i = 0; i < q.processRules.size(); ++i) {
    EXPECT_EQ(q.processRules[i].title, processes.processRules[i].title) << i;
    EXPECT_EQ(q.processRules[i].processName, processes.processRules[i].processName) << i;
    EXPECT_EQ(q.processRules[i].ruleText, processes.processRules[i].ruleText) << i;
    EXPECT_EQ(q.processRules[i].path, processes.processRules[i].path) << i;
  }
  // Readable by a person and by other programs: the text stays UTF-8, not \u escapes.
  EXPECT_NE(text.find("更新程序：update.exe"), std::string::npos);
  // The file must not carry the table's record-number column name, so an export holds rule values
  // only and the numbers are assigned anew on import.
  EXPECT_EQ(text.find("编号序列"), std::string::npos) << "no record numbers";
}

// Extra fields of the file itself (who wrote it, a note) are passed over; inside a rule every
// key must be one the format knows (below: a misspelt one is refused).
TEST(RulePackFormat, AcceptsAByteOrderMarkExtraFileFieldsAndAnEmptyList) {
  // The three bytes before the object are the UTF-8 byte order mark, which an editor may add on
  // save; the parser skips it.
  const auto withBom = ParseRulePack("\xEF\xBB\xBF" + PopupPack(PopupEntry("a")));
  ASSERT_TRUE(std::holds_alternative<RulePack>(withBom));
  EXPECT_EQ(std::get<RulePack>(withBom).popupRules.size(), 1u);

  // "author" and "note" (even a nested object) are passed over at file level. "match" and
  // "requireSource" inside the rule are accepted too, so they are rule keys the parser knows
  // beyond the five PopupEntry writes.
  const auto extra = ParseRulePack(PopupPack(
      R"({"title":"a","class":"C","size":"0 x 0","action":"隐藏","source":"","match":"exact","requireSource":false})",
      R"("format":"vantrel-rules","version":1,"kind":"popup","author":"x","note":{"by":"someone"})"));
  ASSERT_TRUE(std::holds_alternative<RulePack>(extra));
  EXPECT_EQ(std::get<RulePack>(extra).popupRules[0].title, "a");
  EXPECT_EQ(std::get<RulePack>(extra).popupRules[0].action, PopupAction::kHide);

  // A process rule's programs by path are a key of its own.
  const auto withChildPaths = ParseRulePack(ProcessPack(
      R"({"title":"t","program":"p.exe","ruleText":"a：x.exe","path":"","childPaths":[]})"));
  // The file may still be refused for another reason. The check is only that "childPaths" is not
  // treated as an unknown key.
  if (const auto* error = std::get_if<RulePackError>(&withChildPaths)) {
    EXPECT_NE(error->fault, RulePackFault::UnknownField) << error->field;
  }

  // PopupPack("") gives "rules":[], which is a valid file of zero rules rather than a NoRuleList
  // fault.
  const auto empty = ParseRulePack(PopupPack(""));
  ASSERT_TRUE(std::holds_alternative<RulePack>(empty));
  EXPECT_EQ(std::get<RulePack>(empty).RuleCount(), 0u);
}

// One refused input. rule is the 1-based number of the first bad rule, or 0 when the fault belongs
// to the file as a whole. field is empty when no single key is at fault.
struct BadFile {
  const char* what;
  std::string bytes;
  RulePackFault fault;
  std::size_t rule;
  std::string field;
};

TEST(RulePackFormat, EveryBadFileNamesItsFaultAndTheFirstBadRule) {
  // A valid popup rule that the cases combine with a bad one, so each case shows which rule number
  // is reported.
  const std::string ok = PopupEntry("ok");
  // "cut short" keeps only the first 40 bytes. The 100000-deep nesting must come back as NotJson
  // instead of exhausting the stack. In "the first of two bad rules", rule 2 (a list) is reported
  // and the over-long rule 3 is never reached. "over the size limit" appends kRulePackMaxBytes
  // blanks, which is valid JSON, so only the size check can refuse it. For repeated keys, field
  // holds the repeated key even when it lies deep inside a rule or in the file-level note.
  const std::vector<BadFile> cases = {
      {"empty", "", RulePackFault::NotJson, 0, ""},
      {"plain text", "not json at all", RulePackFault::NotJson, 0, ""},
      {"cut short", PopupPack(ok).substr(0, 40), RulePackFault::NotJson, 0, ""},
      {"text after the object", PopupPack(ok) + "x", RulePackFault::NotJson, 0, ""},
      {"a raw NUL byte", PopupPack(PopupEntry(std::string("a\0b", 3))), RulePackFault::NotJson, 0, ""},
      {"not UTF-8", PopupPack(PopupEntry("\xC3\x28")), RulePackFault::NotJson, 0, ""},
      {"a lone surrogate", PopupPack(PopupEntry("\\ud800")), RulePackFault::NotJson, 0, ""},
      {"nested past any pack", Repeat("[", 100000) + Repeat("]", 100000), RulePackFault::NotJson, 0, ""},
      {"a list", "[" + ok + "]", RulePackFault::NotAnObject, 0, ""},
      {"no format", R"({"version":1,"kind":"popup","rules":[]})", RulePackFault::WrongFormat, 0, ""},
      {"another format", PopupPack(ok, R"("format":"other-rules","version":1,"kind":"popup")"),
       RulePackFault::WrongFormat, 0, ""},
      {"no version", PopupPack(ok, R"("format":"vantrel-rules","kind":"popup")"), RulePackFault::BadVersion, 0, ""},
      {"version as text", PopupPack(ok, R"("format":"vantrel-rules","version":"1","kind":"popup")"),
       RulePackFault::BadVersion, 0, ""},
      {"version 0", PopupPack(ok, R"("format":"vantrel-rules","version":0,"kind":"popup")"),
       RulePackFault::BadVersion, 0, ""},
      {"version -1", PopupPack(ok, R"("format":"vantrel-rules","version":-1,"kind":"popup")"),
       RulePackFault::BadVersion, 0, ""},
      {"version 1.5", PopupPack(ok, R"("format":"vantrel-rules","version":1.5,"kind":"popup")"),
       RulePackFault::BadVersion, 0, ""},
      {"a newer version", PopupPack(ok, R"("format":"vantrel-rules","version":2,"kind":"popup")"),
       RulePackFault::NewerVersion, 0, ""},
      {"no kind", PopupPack(ok, R"("format":"vantrel-rules","version":1)"), RulePackFault::BadKind, 0, ""},
      {"an unknown kind", PopupPack(ok, R"("format":"vantrel-rules","version":1,"kind":"window")"),
       RulePackFault::BadKind, 0, ""},
      {"no rules", R"({"format":"vantrel-rules","version":1,"kind":"popup"})", RulePackFault::NoRuleList, 0, ""},
      {"rules not a list", R"({"format":"vantrel-rules","version":1,"kind":"popup","rules":{}})",
       RulePackFault::NoRuleList, 0, ""},
      {"a rule that is a number", PopupPack(ok + ",5"), RulePackFault::RuleNotAnObject, 2, ""},
      {"a field missing", PopupPack(ok + R"(,{"title":"t","size":"0 x 0","action":"关闭","source":""})"),
       RulePackFault::FieldMissing, 2, "class"},
      {"a field of the other kind's", PopupPack(R"({"title":"t","program":"p.exe","ruleText":"","path":""})"),
       RulePackFault::FieldMissing, 1, "class"},
      {"a number for text", PopupPack(ok + "," + ok + R"(,{"title":1,"class":"C","size":"","action":"","source":""})"),
       RulePackFault::FieldNotText, 3, "title"},
      {"null for text", PopupPack(R"({"title":"t","class":null,"size":"","action":"","source":""})"),
       RulePackFault::FieldNotText, 1, "class"},
      {"256 characters", PopupPack(PopupEntry(Repeat("标", 256))), RulePackFault::FieldTooLong, 1, "title"},
      {"an escaped NUL", PopupPack(ok + "," + PopupEntry("a", "b\\u0000c")), RulePackFault::FieldHasNul, 2, "class"},
      {"the first of two bad rules", PopupPack(ok + ",[]," + PopupEntry(Repeat("x", 300))),
       RulePackFault::RuleNotAnObject, 2, ""},
      {"a process rule missing its path",
       R"({"format":"vantrel-rules","version":1,"kind":"process","rules":[{"title":"t","program":"p.exe","ruleText":""}]})",
       RulePackFault::FieldMissing, 1, "path"},
      {"over the size limit", PopupPack(ok) + std::string(kRulePackMaxBytes, ' '), RulePackFault::TooLarge, 0, ""},
      // It would take whatever window comes first: the taskbar, the desktop, this program.
      {"neither title nor class", PopupPack(ok + "," + PopupEntry("", "")), RulePackFault::NoTarget, 2, ""},
      {"an untitled window of any class", PopupPack(PopupEntry("未知窗口", "")), RulePackFault::NoTarget, 1, ""},
      {"two rule lists", PopupPack(ok).substr(0, PopupPack(ok).size() - 1) + R"(,"rules":[]})",
       RulePackFault::RepeatedKey, 0, "rules"},
      {"two kinds", PopupPack(ok, R"("format":"vantrel-rules","version":1,"kind":"process","kind":"popup")"),
       RulePackFault::RepeatedKey, 0, "kind"},
      {"two titles in one rule",
       PopupPack(ok + R"(,{"title":"看到的","class":"C","size":"0 x 0","action":"关闭","source":"","title":"导入的"})"),
       RulePackFault::RepeatedKey, 2, "title"},
      {"a key twice deeper in a rule",
       PopupPack(ok + "," + ok + R"(,{"title":"t","class":"C","size":"","action":"","source":"","x":[{"a":1,"a":2}]})"),
       RulePackFault::RepeatedKey, 3, "a"},
      {"a key twice outside the rules", PopupPack(ok, R"("format":"vantrel-rules","version":1,"kind":"popup","note":{"b":1,"b":1})"),
       RulePackFault::RepeatedKey, 0, "b"},
      {"the same key in two rules is fine, the repeat is in the third",
       PopupPack(ok + "," + ok + R"(,{"title":"t","class":"C","size":"","action":"","source":"","source":""})"),
       RulePackFault::RepeatedKey, 3, "source"},
      {"65 entries", ProcessPack(ProcessEntry(RuleTextOf(64)) + "," + ProcessEntry(RuleTextOf(65))),
       RulePackFault::TooManyEntries, 2, "ruleText"},
      {"nothing but stars", ProcessPack(ProcessEntry(std::string(255, '*'))), RulePackFault::TooManyEntries, 1,
       "ruleText"},
      {"an empty entry", ProcessPack(ProcessEntry("a：x.exe") + "," + ProcessEntry("a：x.exe**b：y.exe")),
       RulePackFault::EmptyEntry, 2, "ruleText"},
      {"a leading star", ProcessPack(ProcessEntry("*a：x.exe")), RulePackFault::EmptyEntry, 1, "ruleText"},
      // The rule would be taken without what its author meant: limited to its source.
      {"a misspelt key", PopupPack(ok + R"(,{"title":"t","class":"C","size":"0 x 0","action":"关闭","source":"","requiresource":true})"),
       RulePackFault::UnknownField, 2, "requiresource"},
      {"extra keys in a rule", PopupPack(
           R"({"title":"a","class":"C","size":"0 x 0","action":"关闭","source":"","note":{"by":"someone"},"id":7})"),
       RulePackFault::UnknownField, 1, "id"},
      {"a process rule's unknown key", ProcessPack(R"({"title":"t","program":"p.exe","ruleText":"","path":"","Path":""})"),
       RulePackFault::UnknownField, 1, "Path"},
      {"an action to delete", PopupPack(ok + "," + ok + R"(,{"title":"t","class":"C","size":"0 x 0","action":"delete","source":""})"),
       RulePackFault::BadAction, 3, "action"},
      {"an empty action", PopupPack(R"({"title":"t","class":"C","size":"0 x 0","action":"","source":""})"),
       RulePackFault::BadAction, 1, "action"},
      {"an action with a blank", PopupPack(R"({"title":"t","class":"C","size":"0 x 0","action":"关闭 ","source":""})"),
       RulePackFault::BadAction, 1, "action"},
  };
  // ASSERT stops the whole test at the first case that parses, and c.what names it. The later
  // checks report every mismatching case.
  for (const BadFile& c : cases) {
    const RulePackResult result = ParseRulePack(c.bytes);
    ASSERT_TRUE(std::holds_alternative<RulePackError>(result)) << c.what;
    const RulePackError& error = std::get<RulePackError>(result);
    EXPECT_EQ(error.fault, c.fault) << c.what;
    EXPECT_EQ(error.rule, c.rule) << c.what;
    EXPECT_EQ(error.field, c.field) << c.what;
  }
}

TEST(RulePackFormat, ValuesAreMeasuredInCharactersAsTheTableCountsThem) {
  // 255 emoji are 1,020 bytes but 255 characters: stored by the table, so accepted.
  const auto emoji = ParseRulePack(PopupPack(PopupEntry(Repeat("🎉", 255))));
  // 🎉 is 4 bytes in UTF-8, so 255 of them are 1,020 bytes. The limit counts characters, so this is
  // accepted, and one more is refused as FieldTooLong.
  ASSERT_TRUE(std::holds_alternative<RulePack>(emoji));
  const auto over = ParseRulePack(PopupPack(PopupEntry(Repeat("🎉", 256))));
  ASSERT_TRUE(std::holds_alternative<RulePackError>(over));
  EXPECT_EQ(std::get<RulePackError>(over).fault, RulePackFault::FieldTooLong);
  // "a" is 1 byte, "标" 3 and "🎉" 4: 8 bytes in all, counted as 3 characters.
  EXPECT_EQ(CharacterCount("a标🎉"), 3u);
}

TEST(RulePackFormat, MessagesNameTheRuleTheFieldAndTheReason) {
  // The error's members here are the fault, the 1-based rule number, the field's key and a version
  // number. The message shows the field by its column title rather than its key.
  EXPECT_EQ(DescribeRulePackError({RulePackFault::FieldTooLong, 3, "title", 0}),
            "导入规则失败：第 3 条规则的字段“窗口标题”超过 255 个字符");
  EXPECT_EQ(DescribeRulePackError({RulePackFault::FieldMissing, 2, "class", 0}),
            "导入规则失败：第 2 条规则缺少字段“窗口类名”");
  EXPECT_EQ(DescribeRulePackError({RulePackFault::FieldHasNul, 1, "source", 0}),
            "导入规则失败：第 1 条规则的字段“弹窗来源”含有空字符");
  // An unknown key has no column title, so the message quotes the key as the file spells it.
  EXPECT_EQ(DescribeRulePackError({RulePackFault::UnknownField, 2, "requiresource", 0}),
            "导入规则失败：第 2 条规则的字段“requiresource”不是规则文件的字段（拼写有误？）");
  EXPECT_EQ(DescribeRulePackError({RulePackFault::BadAction, 1, "action", 0}),
            "导入规则失败：第 1 条规则的字段“拦截方式”只能是“关闭”或“隐藏”");
  // The version member is used only by NewerVersion: the 7 given here appears in the message next
  // to the readable version 1.
  EXPECT_EQ(DescribeRulePackError({RulePackFault::NewerVersion, 0, "", 7}),
            "导入规则失败：文件的版本 7 比本程序能读的版本 1 新，请先更新 Vantrel");
  // The offset counts bytes from 1: "{" is 1, the quote 2, format 3 to 8, the closing quote 9, ":"
  // 10, the blank 11, and "?" 12.
  const auto notJson = ParseRulePack("{\"format\": ?}");  // the '?' is byte 12
  ASSERT_TRUE(std::holds_alternative<RulePackError>(notJson));
  EXPECT_EQ(DescribeRulePackError(std::get<RulePackError>(notJson)),
            "导入规则失败：文件不是可读的 JSON 文本（第 12 个字节处出错）");
}

// Every field is named in Chinese, by the title of the list column it fills; a process
// rule's "title" is its main program's window title.
TEST(RulePackFormat, EachFieldIsNamedByTheColumnItFills) {
  // rule holds all the fields of one rule but one, and shown is the column title the message must
  // give for the absent field.
  struct Case {
    const char* kind;
    const char* rule;  // the fields of one rule, one of them missing
    const char* shown;
  } cases[] = {
      {"popup", R"("class":"C","size":"","action":"","source":"")", "窗口标题"},
      {"popup", R"("title":"t","size":"","action":"","source":"")", "窗口类名"},
      {"popup", R"("title":"t","class":"C","action":"","source":"")", "窗口大小"},
      {"popup", R"("title":"t","class":"C","size":"","source":"")", "拦截方式"},
      {"popup", R"("title":"t","class":"C","size":"","action":"")", "弹窗来源"},
      {"process", R"("program":"p.exe","ruleText":"","path":"")", "主程序名"},
      {"process", R"("title":"t","ruleText":"","path":"")", "进程名称"},
      {"process", R"("title":"t","program":"p.exe","path":"")", "规则文本"},
      {"process", R"("title":"t","program":"p.exe","ruleText":"")", "文件路径"},
  };
  for (const Case& c : cases) {
    // Each case becomes a one-rule file of the case's kind, so every message names rule 1.
    const std::string file = std::string(R"({"format":"vantrel-rules","version":1,"kind":")") + c.kind +
                             R"(","rules":[{)" + c.rule + "}]}";
    const RulePackResult result = ParseRulePack(file);
    ASSERT_TRUE(std::holds_alternative<RulePackError>(result)) << c.rule;
    EXPECT_EQ(DescribeRulePackError(std::get<RulePackError>(result)),
              std::string("导入规则失败：第 1 条规则缺少字段“") + c.shown + "”")
        << c.rule;
  }
}

// Every refusal reads in Chinese: the only Latin words are names (the program, JSON, MB)
// and the values a file must hold, quoted as the file writes them.
TEST(RulePackFormat, EveryRefusalIsInChinese) {
  // The only ASCII words a message may contain. Any other run of ASCII letters fails the test.
  const std::set<std::string> allowed = {"Vantrel", "JSON", "MB", "vantrel", "rules", "popup", "process"};
  std::vector<RulePackError> errors;
  // Faults that belong to no field, each given rule 2 and version 3 so that every message with a
  // number is produced.
  for (const RulePackFault fault :
       {RulePackFault::NotJson, RulePackFault::NotAnObject, RulePackFault::WrongFormat, RulePackFault::BadVersion,
        RulePackFault::NewerVersion, RulePackFault::BadKind, RulePackFault::NoRuleList, RulePackFault::RuleNotAnObject,
        RulePackFault::TooLarge, RulePackFault::Unreadable})
    errors.push_back({fault, 2, "", 3});
  // Faults about one field are produced for every field key of both kinds. The kind member chooses
  // which column titles are used, since both kinds have a "title" key.
  for (const RulePackFault fault : {RulePackFault::FieldMissing, RulePackFault::FieldNotText,
                                    RulePackFault::FieldTooLong, RulePackFault::FieldHasNul}) {
    for (const char* field : kPopupRuleFields) errors.push_back({fault, 1, field, 0, RuleKind::Popup});
    for (const char* field : kProcessRuleFields) errors.push_back({fault, 1, field, 0, RuleKind::Process});
  }
  for (const RulePackError& error : errors) {
    const std::string message = DescribeRulePackError(error);
    std::string word;
    // The appended blank ends the final word so it is checked too. The cast to unsigned char keeps
    // UTF-8 bytes from being negative, and in the default C locale they are not letters, so
    // Chinese text never forms a word.
    for (const char c : message + " ") {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += c;
        continue;
      }
      EXPECT_TRUE(word.empty() || allowed.count(word)) << "\"" << word << "\" in " << message;
      word.clear();
    }
  }
}

// A rule is skipped only when every field matches, exactly and case-sensitively, a present rule or
// an earlier incoming one.
TEST(RulePackFormat, MergeSkipsRulesIdenticalInEveryFieldToOnePresentOrEarlierInTheFile) {
  const std::vector<PopupRule> present = PopupRulesOf({{"a", "C", "0 x 0", "关闭", ""}});
  const std::vector<PopupRule> incoming = PopupRulesOf({
      {"a", "C", "0 x 0", "关闭", ""},   // present
      {"a", "C", "0 x 0", "隐藏", ""},   // differs in the action
      {"a", "C", "0 x 0", "关闭", " "},  // differs in the source by a blank
      {"a", "C", "0 x 0", "隐藏", ""},   // same as the second
      {"A", "C", "0 x 0", "关闭", ""},   // letter case counts
  });
  // Trace: 0 equals the present rule, skipped; 1 differs in action, added; 2 differs by a blank
  // source, added; 3 equals 1, skipped; 4 differs in letter case, added. That gives {1, 2, 4}
  // added and 2 skipped. The indexes refer to the incoming list.
  const MergePlan plan = PlanMerge(present, incoming);
  EXPECT_EQ(plan.added, (std::vector<std::size_t>{1, 2, 4}));
  EXPECT_EQ(plan.skipped, 2u);

  // With nothing present and three distinct rules, all are added and none skipped.
  const MergePlan processes = PlanMerge(std::vector<ProcessRule>{}, HostileProcessRules());
  EXPECT_EQ(processes.added.size(), 3u);
  EXPECT_EQ(processes.skipped, 0u);
}

// ---------------------------------------------------------------- the database's transaction

// Every row a select gives, as text.
std::vector<std::vector<std::string>> RowsOf(RuleDatabase& db, const char* select) {
  // A failed select is reported as a test failure and gives no rows, so the caller's comparison
  // fails as well.
  std::vector<std::vector<std::string>> rows;
  const auto records = db.Select(select);
  EXPECT_TRUE(records.has_value());
  if (!records) return rows;
  for (const Record& r : *records) rows.push_back(r.values);
  return rows;
}
// Rows without their record numbers, which need not carry over.
constexpr const char* kStoredPopups =
    "select 窗口标题,窗口类名,窗口大小,拦截方式,弹窗来源 from 弹窗拦截 order by 编号序列";
// Both selects leave out 编号序列 but order by it, so rows come back in insertion order and can be
// compared across two databases whose numbers differ.
constexpr const char* kStoredProcesses = "select 主程序名,进程名称,规则文本,文件路径 from 进程列表 order by 编号序列";

// The rule-file commands alone on their rig: what the list menus' last two items and files
// dropped on the main window reach.
class RulePackTest : public ::testing::Test {
 protected:
  // The rig's own database connection, which the commands under test also write through.
  RuleDatabase& Db() { return rig.db; }
  // The name is converted through Utf8Path, so names with Chinese characters and blanks reach the
  // file system correctly.
  std::string PathIn(const std::string& name) const { return PathToUtf8(m_folder / Utf8Path(name)); }
  // Reads the database file from disk. A failed import must leave these bytes equal to the
  // snapshot taken before it.
  std::string DatabaseBytes() const { return ReadBytes(Utf8Path(m_database)); }

  std::vector<std::vector<std::string>> Rows(const char* select) { return RowsOf(Db(), select); }
  // Rows without their record numbers, which need not carry over.
  std::vector<std::vector<std::string>> StoredPopups() { return Rows(kStoredPopups); }
  std::vector<std::vector<std::string>> StoredProcesses() { return Rows(kStoredProcesses); }

  // Declared before the references below, so it is built first and they bind to live members.
  fakes::RulePackRig rig;
  fakes::FakeDesktop& desktop = rig.desktop;
  RulePackCommands& commands = rig.commands;
  const fs::path& m_folder = rig.files.folder;
  // A copy of the database path, taken once when the fixture is built.
  const std::string m_database = rig.files.Path();
};

TEST_F(RulePackTest, ATransactionAddsEveryRowOrNoneAndLeavesTheFileAsItWas) {
  // One committed row, so "the file as it was" is a database with content rather than an empty
  // one.
  ASSERT_TRUE(ExecuteText(Db(), AddPopupRuleStatement({"kept", "C", "0 x 0", "关闭", ""})));
  const std::string before = DatabaseBytes();
  // The middle row is over the table's limit: the rows before it must go as well.
  EXPECT_FALSE(ExecuteTexts(Db(), {AddPopupRuleStatement({"one", "C", "", "", ""}),
                                        AddPopupRuleStatement({Repeat("x", 256), "C", "", "", ""}),
                                        AddPopupRuleStatement({"three", "C", "", "", ""})}));
  EXPECT_EQ(DatabaseBytes(), before);
  // A statement that is not one statement fails the transaction the same way.
  EXPECT_FALSE(ExecuteTexts(Db(), {AddPopupRuleStatement({"one", "C", "", "", ""}),
                                        "delete from 弹窗拦截; delete from 进程列表"}));
  EXPECT_EQ(DatabaseBytes(), before);
  // Transaction control inside one would end it early and let half of it stay.
  EXPECT_FALSE(ExecuteTexts(Db(), {AddPopupRuleStatement({"one", "C", "", "", ""}), "commit",
                                        AddPopupRuleStatement({Repeat("x", 256), "C", "", "", ""})}));
  EXPECT_EQ(DatabaseBytes(), before);
  EXPECT_EQ(StoredPopups(), (std::vector<std::vector<std::string>>{{"kept", "C", "0 x 0", "关闭", ""}}));

  // One transaction may write to both tables.
  EXPECT_TRUE(ExecuteTexts(Db(), {AddPopupRuleStatement({"one", "C", "", "", ""}),
                                       AddProcessRuleStatement({"two", "p.exe", "", ""})}));
  EXPECT_EQ(StoredPopups().size(), 2u);
  EXPECT_EQ(StoredProcesses().size(), 1u);
  // Ordinary statements still run one at a time and after the transaction.
  EXPECT_TRUE(ExecuteText(Db(), AddPopupRuleStatement({"after", "C", "", "", ""})));
  EXPECT_EQ(StoredPopups().size(), 3u);
}

TEST_F(RulePackTest, SingleStatementsCannotOpenOrEndATransaction) {
  // Every form of transaction control is refused when run alone, so ExecuteText cannot leave a
  // transaction open.
  for (const char* control : {"begin", "begin immediate", "commit", "rollback", "savepoint s", "release s", "end"}) {
    EXPECT_FALSE(ExecuteText(Db(), control)) << control;
  }
  // Had "begin" run, this save would sit in an open transaction and vanish with the process.
  ASSERT_TRUE(ExecuteText(Db(), AddPopupRuleStatement({"saved", "C", "", "", ""})));
  // A second connection sees the saved row only if it was committed.
  RuleDatabase other;
  ASSERT_TRUE(other.ConnectDatabase(m_database));
  const auto rows = other.Select("select 窗口标题 from 弹窗拦截");
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].values[0], "saved");
}

TEST_F(RulePackTest, ATransactionOnADeletedFileFailsAndIsNotRecreated) {
  // The connection stays open while its file is gone.
  fs::remove(Utf8Path(m_database));
  // The transaction must fail rather than write, and the file must not be created again as a new
  // database.
  EXPECT_FALSE(ExecuteTexts(Db(), {AddPopupRuleStatement({"one", "C", "", "", ""})}));
  EXPECT_FALSE(fs::exists(Utf8Path(m_database)));
}

// ---------------------------------------------------------------- export and import

TEST_F(RulePackTest, ExportThenImportIntoAnEmptyDatabaseGivesTheSameRowsInTheSameOrder) {
  // The hostile rules go in through one transaction, in order, so the five popup rows keep the
  // order the fixtures define.
  std::vector<std::string> inserts;
  for (const PopupRule& r : HostilePopupRules()) inserts.push_back(AddPopupRuleStatement(r));
  for (const ProcessRule& r : HostileProcessRules()) inserts.push_back(AddProcessRuleStatement(r));
  ASSERT_TRUE(ExecuteTexts(Db(), inserts));
  const auto popups = StoredPopups();
  const auto processes = StoredProcesses();
  ASSERT_EQ(popups.size(), 5u);

  // A file name with a blank, Chinese characters and an apostrophe checks how the path is handled
  // and how it appears in the messages.
  const std::string popupFile = PathIn("共享 规则's.json");
  const std::string processFile = PathIn("process.json");
  // The two save dialogs take these paths in order: the first for the popup export, the second for
  // the process export.
  desktop.fileDialogs.savePaths = {popupFile, processFile};
  commands.ExportRules(RuleKind::Popup);
  commands.ExportRules(RuleKind::Process);
  // Each save dialog is offered a default name for its kind.
  EXPECT_EQ(desktop.fileDialogs.suggestedNames, (std::vector<std::string>{"Vantrel弹窗规则.json", "Vantrel进程规则.json"}));
  // Log lines start with five blanks and give the count and then the path.
  EXPECT_NE(rig.log.text.find("     导出规则 5 条 " + popupFile), std::string::npos) << rig.log.text;
  EXPECT_NE(rig.log.text.find("     导出规则 3 条 " + processFile), std::string::npos);
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"message:导出规则 5 条，已保存到：\n" + popupFile,
                                      "message:导出规则 3 条，已保存到：\n" + processFile}))
      << "an export that worked asks nothing and says where the rules went";
  // Cleared so the import's dialog events can be compared alone.
  desktop.dialogs.events.clear();

  // A fresh database, as on another person's machine.
  const std::string fresh = PathIn("fresh.mdb");
  // A new database file becomes the connection the import writes to.
  ASSERT_TRUE(RuleDatabase::CreateDatabaseFile(fresh));
  ASSERT_TRUE(Db().ConnectDatabase(fresh));
  desktop.fileDialogs.openPaths = {popupFile, processFile};
  // Values this hostile give the review something to ask about (255 backslashes read as
  // a network path); the answer is yes.
  desktop.dialogs.answers = {true, true};
  // Each import opens a dialog and takes the next open path. The file decides which table it goes
  // to.
  commands.ImportRulesFromDialog();
  commands.ImportRulesFromDialog();
  EXPECT_EQ(StoredPopups(), popups);
  EXPECT_EQ(StoredProcesses(), processes);
  std::vector<std::string> messages;
  // The review's "ask:" events depend on the values, so only the result messages are compared.
  for (const std::string& event : desktop.dialogs.events)
    if (!event.starts_with("ask:")) messages.push_back(event);
  EXPECT_EQ(messages, (std::vector<std::string>{"message:导入规则 5 条，跳过重复 0 条", "message:导入规则 3 条，跳过重复 0 条"}));
  // The lists are refilled from the database after the import, not only the tables.
  EXPECT_EQ(rig.lists.popupList.RowCount(), 5u);
  EXPECT_EQ(rig.lists.popupList.Cell(0, 1), HostilePopupRules()[0].title);
  EXPECT_EQ(rig.lists.processList.RowCount(), 3u);
  // Each list is loaded exactly once: an import refills only the list of its own kind.
  EXPECT_EQ(rig.lists.popupLoads, 1) << "each list refilled once, by the import of its kind";
  EXPECT_EQ(rig.lists.processLoads, 1);
  EXPECT_NE(rig.log.text.find("     导入规则 5 条，跳过重复 0 条 " + popupFile), std::string::npos);
}

TEST_F(RulePackTest, ImportSkipsDuplicatesAndAddsTheRestInFileOrder) {
  // "b" is present before the import, so the file's "b" must be skipped.
  ASSERT_TRUE(ExecuteText(Db(), AddPopupRuleStatement({"b", "C", "0 x 0", "关闭", ""})));
  const std::string file = PathIn("rules.json");
  // File order a, b, c, a. a is added, b is skipped as present, c is added, and the second a is
  // skipped as earlier in the file: 2 added, 2 skipped.
  WriteBytes(Utf8Path(file), PopupPack(PopupEntry("a") + "," + PopupEntry("b") + "," + PopupEntry("c") + "," +
                                       PopupEntry("a")));
  commands.ImportRuleFile(file);
  // New rows follow the present one in file order.
  EXPECT_EQ(StoredPopups(), (std::vector<std::vector<std::string>>{{"b", "C", "0 x 0", "关闭", ""},
                                                                    {"a", "C", "0 x 0", "关闭", ""},
                                                                    {"c", "C", "0 x 0", "关闭", ""}}));
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"message:导入规则 2 条，跳过重复 2 条"}));

  // The same file again: everything is there already, nothing is added.
  const std::string before = DatabaseBytes();
  commands.ImportRuleFile(file);
  // An import that adds nothing leaves the file's bytes unchanged.
  EXPECT_EQ(DatabaseBytes(), before);
  EXPECT_EQ(desktop.dialogs.events.back(), "message:导入规则 0 条，跳过重复 4 条");
}

TEST_F(RulePackTest, AFileOfTheOtherKindGoesToItsOwnTable) {
  const std::string file = PathIn("process.json");
  // A valid one-rule process file, with "\\\\" in the raw string giving a single backslash in the
  // stored path.
  WriteBytes(Utf8Path(file),
             R"({"format":"vantrel-rules","version":1,"kind":"process","rules":[{"title":"窗口","program":"main.exe","ruleText":"助手：child.exe","path":"C:\\main.exe"}]})");
  desktop.fileDialogs.openPaths = {file};
  commands.ImportRulesFromDialog();  // from either list's menu: the file says its kind
  EXPECT_TRUE(StoredPopups().empty());
  EXPECT_EQ(StoredProcesses(),
            (std::vector<std::vector<std::string>>{{"窗口", "main.exe", "助手：child.exe", "C:\\main.exe"}}));
  EXPECT_EQ(rig.lists.processList.RowCount(), 1u) << "the list of the file's kind is refilled";
  // The view is switched to the list of the file's kind.
  EXPECT_EQ(desktop.view.shownLists, std::vector<ListId>{ListId::进程列表}) << "and brought into view";
}

TEST_F(RulePackTest, AnImportShowsTheListThatReceivedTheRulesAndAFailedOneShowsNone) {
  const std::string popups = PathIn("popups.json");
  const std::string processes = PathIn("processes.json");
  const std::string bad = PathIn("bad.json");
  WriteBytes(Utf8Path(popups), PopupPack(PopupEntry("a")));
  WriteBytes(Utf8Path(processes),
             R"({"format":"vantrel-rules","version":1,"kind":"process","rules":[{"title":"w","program":"m.exe","ruleText":"","path":""}]})");
  // Rule 2 is a number, so the whole file is refused and "never" is not added.
  WriteBytes(Utf8Path(bad), PopupPack(PopupEntry("never") + ",1"));
  // The open dialogs take these in order: popups, bad, processes, and popups again.
  desktop.fileDialogs.openPaths = {popups, bad, processes, popups};
  commands.ImportRulesFromDialog();
  commands.ImportRulesFromDialog();
  commands.ImportRulesFromDialog();
  commands.ImportRulesFromDialog();  // nothing new in it: its list is still the one to look at
  // Three shows for four imports: the failed one shows no list, while the repeated popup import
  // still shows its list even though it added nothing.
  EXPECT_EQ(desktop.view.shownLists,
            (std::vector<ListId>{ListId::弹窗拦截列表, ListId::进程列表, ListId::弹窗拦截列表}));
  EXPECT_EQ(desktop.dialogs.events.back(), "message:导入规则 0 条，跳过重复 1 条");
}

TEST(DialogFolder, TheFirstDialogOpensInDocumentsAndLaterOnesWhereTheLastFileWas) {
  // Initial returns the given default until a file has been chosen, and after that the folder of
  // the last chosen file.
  DialogFolder folder;
  const std::string documents = "C:\\Users\\张三\\Documents";
  EXPECT_EQ(folder.Initial(documents), documents);
  // An empty path stands for a cancelled dialog and leaves the remembered folder as it was.
  folder.Chosen("");  // cancelled: nothing learnt
  EXPECT_EQ(folder.Initial(documents), documents);
  folder.Chosen("D:\\共享\\规则\\Vantrel弹窗规则.json");
  EXPECT_EQ(folder.Initial(documents), "D:\\共享\\规则");
  folder.Chosen("E:\\rules.json");
  EXPECT_EQ(folder.Initial(documents), "E:\\") << "a drive's root keeps its backslash";
}

TEST(DialogFolder, TheFolderOfAPath) {
  // The folder is everything before the last "\\" or "/". A drive root keeps its separator
  // ("C:\\"), a network share's folder has none, and a bare name or empty path gives an empty
  // folder.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b\\c.json", "C:\\a\\b"},
      {"C:\\c.json", "C:\\"},
      {"\\\\server\\share\\c.json", "\\\\server\\share"},
      {"C:/a/c.json", "C:/a"},
      {"c.json", ""},
      {"", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOfPath(path), folder) << path;
}

TEST_F(RulePackTest, EveryBadInputSaysWhyAndLeavesTheDatabaseByteForByte) {
  // The database holds one rule, so the byte checks below compare against a non-empty file.
  ASSERT_TRUE(ExecuteText(Db(), AddPopupRuleStatement({"kept", "C", "0 x 0", "关闭", ""})));
  // The list is filled now so the closing row count proves no refused import refilled it.
  rig.lists.LoadPopupRules();
  const std::string before = DatabaseBytes();
  const std::string good = PopupEntry("new one");

  struct Input {
    std::string name;
    // "huge.json" and "a folder.json" are made specially, and "not there.json" has no bytes, so it
    // is never created.
    std::string bytes;  // written unless the name is a folder or missing
    std::string message;
  };
  const std::vector<Input> inputs = {
      {"not-json.json", "这不是 JSON", "导入规则失败：文件不是可读的 JSON 文本（第 1 个字节处出错）"},
      {"format.json", PopupPack(good, R"("format":"someone-else","version":1,"kind":"popup")"),
       "导入规则失败：文件不是 Vantrel 规则文件（格式标记不是“vantrel-rules”）"},
      {"newer.json", PopupPack(good, R"("format":"vantrel-rules","version":3,"kind":"popup")"),
       "导入规则失败：文件的版本 3 比本程序能读的版本 1 新，请先更新 Vantrel"},
      {"missing.json", PopupPack(good + R"(,{"title":"t","class":"C","size":"0 x 0","action":"关闭"})"),
       "导入规则失败：第 2 条规则缺少字段“弹窗来源”"},
      {"type.json", PopupPack(good + "," + good + R"(,{"title":"t","class":"C","size":[],"action":"","source":""})"),
       "导入规则失败：第 3 条规则的字段“窗口大小”不是文本"},
      {"long.json", PopupPack(good + "," + PopupEntry(Repeat("长", 256))),
       "导入规则失败：第 2 条规则的字段“窗口标题”超过 255 个字符"},
      {"nul.json", PopupPack(PopupEntry("a\\u0000b")), "导入规则失败：第 1 条规则的字段“窗口标题”含有空字符"},
      {"no target.json", PopupPack(good + "," + PopupEntry("", "")),
       "导入规则失败：第 2 条规则既没有窗口标题也没有窗口类名，会作用于任意窗口"},
      {"two titles.json",
       PopupPack(good + R"(,{"title":"看到的","class":"C","size":"0 x 0","action":"关闭","source":"","title":"导入的"})"),
       "导入规则失败：第 2 条规则的字段“窗口标题”出现了不止一次，无法确定该用哪一个"},
      {"two lists.json", PopupPack(good).substr(0, PopupPack(good).size() - 1) + R"(,"rules":[]})",
       "导入规则失败：文件中的字段“规则列表”出现了不止一次，无法确定该用哪一个"},
      {"entries.json", ProcessPack(ProcessEntry("a：x.exe") + "," + ProcessEntry(RuleTextOf(65))),
       "导入规则失败：第 2 条规则的字段“规则文本”有 65 个条目，最多只能有 64 个"},
      {"empty entry.json", ProcessPack(ProcessEntry("a：x.exe**b：y.exe")),
       "导入规则失败：第 1 条规则的字段“规则文本”含有空条目（两个“*”之间或第一个“*”之前没有内容）"},
      {"huge.json", "", "导入规则失败：文件超过 16 MB"},
      {"a folder.json", "", "导入规则失败：无法读取文件"},
      {"not there.json", "", "导入规则失败：无法读取文件"},
  };
  for (const Input& input : inputs) {
    const fs::path file = m_folder / Utf8Path(input.name);
    // Writing one byte at offset 100 MB minus 1 gives a file of that size without the test writing
    // all its content. It is refused by size before it is read.
    if (input.name == "huge.json") {
      // 100 MB, as someone might pick by mistake: refused by its size before it is read.
      std::ofstream out(file, std::ios::binary);
      out.seekp(100 * 1024 * 1024 - 1);
      out.put('}');
    } else if (input.name == "a folder.json") {
      // A folder with a .json name cannot be read as a file and gives the same message as a file
      // that does not exist.
      fs::create_directory(file);
    } else if (!input.bytes.empty()) {
      WriteBytes(file, input.bytes);
    }
    // Cleared per input so each refusal is checked alone: a beep followed by exactly one warning.
    desktop.dialogs.events.clear();
    desktop.fileDialogs.openPaths = {PathToUtf8(file)};
    commands.ImportRulesFromDialog();
    EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"beep", "warning:" + input.message})) << input.name;
    EXPECT_EQ(DatabaseBytes(), before) << input.name;
  }
  EXPECT_EQ(rig.lists.popupList.RowCount(), 1u);
  // The failure messages begin with "导入规则失败", with no blank, so this search matches only a success
  // line.
  EXPECT_EQ(rig.log.text.find("导入规则 "), std::string::npos) << "nothing imported, nothing logged";
}

TEST_F(RulePackTest, AWriteThatFailsHalfwayAddsNothing) {
  // A rule the file allows but the table refuses: the check is the table's own, so this
  // stands for any failure of a later insert (a locked or full disk).
  ASSERT_TRUE(ExecuteText(Db(), 
      "create trigger refuse_third before insert on 弹窗拦截 when new.窗口标题 = 'third' "
      "begin select raise(abort, 'refused'); end"));
  const std::string before = DatabaseBytes();
  const std::string file = PathIn("rules.json");
  WriteBytes(Utf8Path(file), PopupPack(PopupEntry("first") + "," + PopupEntry("second") + "," + PopupEntry("third") +
                                       "," + PopupEntry("fourth")));
  // The whole import fails, and the first and second rules must go with the third.
  commands.ImportRuleFile(file);
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"beep", "warning:导入规则失败：写入规则数据库失败，没有添加任何规则"}));
  EXPECT_TRUE(StoredPopups().empty());
  EXPECT_EQ(DatabaseBytes(), before);
}

TEST_F(RulePackTest, CancelledDialogsDoNothing) {
  const std::string before = DatabaseBytes();
  // No save or open paths are queued, so both fake dialogs return as cancelled.
  commands.ExportRules(RuleKind::Popup);
  commands.ImportRulesFromDialog();
  // Each dialog was opened once and nothing followed: no message, no log line, no write.
  EXPECT_EQ(desktop.fileDialogs.suggestedNames.size(), 1u);
  EXPECT_EQ(desktop.fileDialogs.openDialogs, 1);
  EXPECT_TRUE(desktop.dialogs.events.empty());
  EXPECT_TRUE(rig.log.messages.empty());
  EXPECT_EQ(DatabaseBytes(), before);
}

TEST_F(RulePackTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
  ASSERT_TRUE(ExecuteText(Db(), AddPopupRuleStatement({"a", "C", "0 x 0", "关闭", ""})));
  // The folder does not exist, so writing the file fails.
  const std::string target = PathIn("no such folder/rules.json");
  desktop.fileDialogs.savePaths = {target};
  commands.ExportRules(RuleKind::Popup);
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"beep", "warning:导出规则失败：无法写入文件 " + target}));
  // No file, and no partial file, is left at the target.
  EXPECT_FALSE(fs::exists(Utf8Path(target)));
  EXPECT_TRUE(rig.log.messages.empty());
}

TEST_F(RulePackTest, AnExportReplacesAnExistingFileWhole) {
  ASSERT_TRUE(ExecuteText(Db(), AddProcessRuleStatement({"t", "main.exe", "", ""})));
  const std::string target = PathIn("rules.json");
  // The existing file is far longer than the export, so leftover bytes would stop it from parsing.
  WriteBytes(Utf8Path(target), std::string(100000, 'x'));
  desktop.fileDialogs.savePaths = {target};
  commands.ExportRules(RuleKind::Process);
  // The target now parses as a whole one-rule file.
  const auto back = ParseRulePack(ReadBytes(Utf8Path(target)));
  ASSERT_TRUE(std::holds_alternative<RulePack>(back));
  EXPECT_EQ(std::get<RulePack>(back).processRules.size(), 1u);
  // The export writes through a temporary ".part" file beside the target, and none may remain
  // after it.
  EXPECT_EQ(std::vector<std::string>(), [&] {
    std::vector<std::string> leftovers;  // no temporary file stays beside it
    for (const auto& entry : fs::directory_iterator(m_folder))
      if (entry.path().extension() == ".part") leftovers.push_back(PathToUtf8(entry.path()));
    return leftovers;
  }());
}

TEST_F(RulePackTest, DroppedFilesAreImportedEachOnItsOwn) {
  const std::string good = PathIn("good.json");
  const std::string bad = PathIn("bad.json");
  const std::string second = PathIn("second.json");
  WriteBytes(Utf8Path(good), PopupPack(PopupEntry("dropped")));
  WriteBytes(Utf8Path(bad), PopupPack(PopupEntry("never") + ",1"));
  WriteBytes(Utf8Path(second),
             R"({"format":"vantrel-rules","version":1,"kind":"process","rules":[{"title":"w","program":"m.exe","ruleText":"","path":""}]})");
  // Each file is imported on its own. The refusal of the second neither undoes the first nor stops
  // the third.
  commands.ImportDroppedFiles({good, bad, second});
  EXPECT_EQ(StoredPopups(), (std::vector<std::vector<std::string>>{{"dropped", "C", "0 x 0", "关闭", ""}}));
  EXPECT_EQ(StoredProcesses().size(), 1u);
  // The events follow the drop order: a message, then the beep and warning for the bad file, then
  // a message.
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"message:导入规则 1 条，跳过重复 0 条", "beep",
                                      "warning:导入规则失败：第 2 条规则不是一个对象",
                                      "message:导入规则 1 条，跳过重复 0 条"}));
  EXPECT_EQ(rig.lists.popupList.RowCount(), 1u);
  EXPECT_EQ(rig.lists.processList.RowCount(), 1u);
}

TEST_F(RulePackTest, TheReviewAsksBeforeAddingAndNoLeavesTheDatabaseAsItWas) {
  // The second rule's child runs now without its main program: the first pass would end it.
  desktop.processes.Start("child.exe");
  const std::string file = PathIn("process.json");
  // Rule 1's child is not running, so it gives no warning. Rule 2's child is running without its
  // main program, so it is named in the review.
  WriteBytes(Utf8Path(file),
             R"({"format":"vantrel-rules","version":1,"kind":"process","rules":[)"
             R"({"title":"w","program":"quiet.exe","ruleText":"助手：absent.exe","path":""},)"
             R"({"title":"w","program":"main.exe","ruleText":"助手：child.exe","path":""}]})");
  const std::string before = DatabaseBytes();
  // The answer "no" refuses the import: the question is the only event, with no message and no
  // write.
  desktop.dialogs.answers = {false};
  commands.ImportRuleFile(file);
  ASSERT_EQ(desktop.dialogs.events.size(), 1u);
  EXPECT_EQ(desktop.dialogs.events[0],
            "ask:导入的规则中有以下需要注意的地方：\n"
            "第 2 条规则：主程序未运行，监控开启后将立即结束正在运行的进程：child.exe\n\n是否仍然导入？");
  EXPECT_EQ(DatabaseBytes(), before);
  EXPECT_TRUE(rig.log.messages.empty());

  // The same file with "yes" adds both rules.
  desktop.dialogs.answers = {true};
  commands.ImportRuleFile(file);
  EXPECT_EQ(StoredProcesses().size(), 2u);
  EXPECT_EQ(desktop.dialogs.events.back(), "message:导入规则 2 条，跳过重复 0 条");
  // Adding the rules stops no process.
  EXPECT_EQ(desktop.processes.terminated, std::vector<std::uint32_t>{}) << "an import ends nothing itself";

  // A rule already present is not added, so it is not asked about again.
  desktop.dialogs.events.clear();
  commands.ImportRuleFile(file);
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"message:导入规则 0 条，跳过重复 2 条"}));
}

TEST_F(RulePackTest, TheReviewNamesAPopUpRuleBySourceOnTheNetworkByItsPlaceInTheFile) {
  const std::string file = PathIn("popup.json");
  // The JSON escapes give the source value \\server\share\ad.exe, a network path.
  WriteBytes(Utf8Path(file), PopupPack(PopupEntry("a") + "," +
                                       R"({"title":"b","class":"C","size":"0 x 0","action":"关闭","source":"\\\\server\\share\\ad.exe"})"));
  desktop.dialogs.answers = {true};
  commands.ImportRuleFile(file);
  ASSERT_FALSE(desktop.dialogs.events.empty());
  EXPECT_TRUE(desktop.dialogs.events[0].starts_with("ask:")) << desktop.dialogs.events[0];
  // The review names the rule by its 1-based place in the file.
  EXPECT_NE(desktop.dialogs.events[0].find("第 2 条规则：来源路径位于网络位置"), std::string::npos)
      << desktop.dialogs.events[0];
  // Rule 1 has nothing to review and is not named.
  EXPECT_EQ(desktop.dialogs.events[0].find("第 1 条规则"), std::string::npos);
  EXPECT_EQ(StoredPopups().size(), 2u);
}

TEST_F(RulePackTest, TheFileHelpersRefuseWhatTheyCannotReadOrWrite) {
  // ReadRuleFile gives either the file's bytes or a RulePackError.
  const auto missing = ReadRuleFile(PathIn("missing.json"));
  ASSERT_TRUE(std::holds_alternative<RulePackError>(missing));
  EXPECT_EQ(std::get<RulePackError>(missing).fault, RulePackFault::Unreadable);
  const auto empty = ReadRuleFile("");
  ASSERT_TRUE(std::holds_alternative<RulePackError>(empty));
  const std::string exact = PathIn("exact.json");
  // Exactly kRulePackMaxBytes is read. Together with the "over the size limit" case, only more
  // than the limit is refused.
  WriteBytes(Utf8Path(exact), std::string(kRulePackMaxBytes, ' '));
  const auto atLimit = ReadRuleFile(exact);
  ASSERT_TRUE(std::holds_alternative<std::string>(atLimit)) << "a file of exactly the limit is read";
  EXPECT_EQ(std::get<std::string>(atLimit).size(), kRulePackMaxBytes);
  // WriteRuleFile reports failure as false for a missing folder and for an empty path.
  EXPECT_FALSE(WriteRuleFile(PathIn("missing folder/x.json"), "{}"));
  EXPECT_FALSE(WriteRuleFile("", "{}"));
}

// ---------------------------------------------------------------- the wiring

// How the main window reaches the commands: both list menus' last two items and files
// dropped on it, with the lists and the status panel it shows after an import. An App on a
// real rule database in a temporary folder.
class RulePackWiringTest : public ::testing::Test {
 protected:
  // The folder is removed before it is created, so what an earlier run left there cannot affect
  // this one.
  void SetUp() override {
    m_folder = fakes::TestFolder("vantrel-rulepack-wiring-");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // A new database file is created in the folder and connected before each test.
    ASSERT_TRUE(Connect("rules.mdb"));
  }
  void TearDown() override { fs::remove_all(m_folder); }

  // The && means no connection is tried when the database file could not be created.
  bool Connect(const std::string& name) {
    const std::string path = PathIn(name);
    return RuleDatabase::CreateDatabaseFile(path) && Db().ConnectDatabase(path);
  }
  // The App's own connection, so rows written here are the ones the App's commands see.
  RuleDatabase& Db() { return app.Model().数据库连接1; }
  std::string PathIn(const std::string& name) const { return PathToUtf8(m_folder / Utf8Path(name)); }

  // The choice is queued before the right click so the fake menu returns it when the App shows its
  // menu.
  void ChooseFromPopupMenu(int item) {
    desktop.menus.choices.push_back(item);
    app.OnListRightClick(ListId::弹窗拦截列表);
  }
  void ChooseFromProcessMenu(int item) {
    desktop.menus.choices.push_back(item);
    app.OnListRightClick(ListId::进程列表);
  }
  // The menu items' places: after a separator below the interception items and 停止监控.
  static constexpr int kPopupExport = 11, kPopupImport = 12, kProcessExport = 11, kProcessImport = 12;

  fakes::FakeDesktop desktop;
  // Declared after desktop, so the fake's ports exist when the App is built with them.
  App app{desktop.Ports()};
  fs::path m_folder;
};

TEST_F(RulePackWiringTest, BothListMenusExportAndImportAndAnImportRefreshesTheListsAndTheStatusPanel) {
  // Two popup rules and one process rule, committed together before the exports.
  ASSERT_TRUE(ExecuteTexts(Db(), {AddPopupRuleStatement({"a", "C", "0 x 0", "关闭", ""}),
                                  AddPopupRuleStatement({"b", "C", "0 x 0", "隐藏", ""}),
                                  AddProcessRuleStatement({"t", "main.exe", "助手：absent.exe", ""})}));
  const std::string popupFile = PathIn("popups.json");
  const std::string processFile = PathIn("processes.json");
  desktop.fileDialogs.savePaths = {popupFile, processFile};
  // Each menu's export item opens a save dialog, which takes the next queued save path.
  ChooseFromPopupMenu(kPopupExport);
  ChooseFromProcessMenu(kProcessExport);
  EXPECT_EQ(desktop.fileDialogs.suggestedNames, (std::vector<std::string>{"Vantrel弹窗规则.json", "Vantrel进程规则.json"}));
  EXPECT_NE(desktop.view.log.find("     导出规则 2 条 " + popupFile), std::string::npos) << desktop.view.log;
  EXPECT_NE(desktop.view.log.find("     导出规则 1 条 " + processFile), std::string::npos) << desktop.view.log;

  // A fresh database; each file imported from the other list's menu goes to its own table.
  ASSERT_TRUE(Connect("fresh.mdb"));
  desktop.dialogs.events.clear();
  // The process file is opened from the popup menu first and the popup file from the process menu
  // second, so each import's kind must come from the file.
  desktop.fileDialogs.openPaths = {processFile, popupFile};
  ChooseFromPopupMenu(kPopupImport);
  ChooseFromProcessMenu(kProcessImport);
  EXPECT_EQ(desktop.fileDialogs.openDialogs, 2);
  EXPECT_EQ(RowsOf(Db(), kStoredPopups).size(), 2u);
  EXPECT_EQ(RowsOf(Db(), kStoredProcesses).size(), 1u);
  // The order follows the files: 1 process rule, then 2 popup rules.
  EXPECT_EQ(desktop.dialogs.events, (std::vector<std::string>{"message:导入规则 1 条，跳过重复 0 条",
                                                              "message:导入规则 2 条，跳过重复 0 条"}));
  EXPECT_EQ(app.Model().弹窗拦截列表.RowCount(), 2u) << "the lists the main window shows are refilled";
  EXPECT_EQ(app.Model().弹窗拦截列表.Cell(0, 1), "a");
  EXPECT_EQ(app.Model().进程列表.RowCount(), 1u);
  // Panes 1 and 4 show the popup and program counts after the import.
  EXPECT_EQ(desktop.view.panes[1], "弹窗规则：2") << "the status panel is refreshed";
  EXPECT_EQ(desktop.view.panes[4], "程序列表：1");
  // Each import shows the list of its own file's kind, in import order.
  EXPECT_EQ(desktop.view.shownLists, (std::vector<ListId>{ListId::进程列表, ListId::弹窗拦截列表}));
  EXPECT_NE(desktop.view.log.find("     导入规则 2 条，跳过重复 0 条 " + popupFile), std::string::npos);
}

TEST_F(RulePackWiringTest, FilesDroppedOnTheMainWindowAreImported) {
  const std::string good = PathIn("good.json");
  const std::string bad = PathIn("bad.json");
  WriteBytes(Utf8Path(good), PopupPack(PopupEntry("dropped")));
  WriteBytes(Utf8Path(bad), PopupPack(PopupEntry("never") + ",1"));
  // The bad file comes first, so a refusal must not stop the good file dropped after it.
  app.OnFilesDropped({bad, good});
  EXPECT_EQ(RowsOf(Db(), kStoredPopups), (std::vector<std::vector<std::string>>{{"dropped", "C", "0 x 0", "关闭", ""}}));
  EXPECT_EQ(desktop.dialogs.events,
            (std::vector<std::string>{"beep", "warning:导入规则失败：第 2 条规则不是一个对象",
                                      "message:导入规则 1 条，跳过重复 0 条"}));
  EXPECT_EQ(app.Model().弹窗拦截列表.RowCount(), 1u);
  // The status panel's popup count is refreshed after a dropped import.
  EXPECT_EQ(desktop.view.panes[1], "弹窗规则：1");
}

}  // namespace
}  // namespace vantrel
