// libFuzzer target: any bytes as a rule's child names and paths. What the program logs or
// shows of a hostile name is valid UTF-8 without control characters and short; a name the
// checks pass is one a system call can take; a path behind two separators and a host is
// never taken for a local one; the review of such a rule never fails.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/rule_values.h"
#include "rulepacks/rule_review.h"
#include "fuzz_check.h"
#include "platform/name_checks.h"
#include "platform/path_kinds.h"

namespace {

using namespace vantrel;

// Code points of valid UTF-8; -1 when the text is not valid UTF-8.
long CodePoints(std::string_view text) {
  long count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4             ? 4 : 0;
    if (length == 0 || text.size() - i < length) return -1;
    std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return -1;
      code = code << 6 | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    i += length;
  }
  return count;
}

bool HasControl(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Fit for a log line: valid, no control characters.
bool Printable(std::string_view text) { return CodePoints(text) >= 0 && !HasControl(text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string shown = ShownText(text);
  FUZZ_CHECK(Printable(shown));
  FUZZ_CHECK(CodePoints(shown) <= 65);
  if (Printable(text) && CodePoints(text) <= 64) FUZZ_CHECK(shown == text);

  if (CheckProcessName(text) == TextProblem::kNone) {
    FUZZ_CHECK(Printable(text));
    FUZZ_CHECK(text.find_first_of("\\/") == std::string::npos);
    FUZZ_CHECK(CheckRulePath(text) == TextProblem::kNone);
  }
  if (CheckRulePath(text) == TextProblem::kNone) FUZZ_CHECK(Printable(text));

  // Whatever follows a host name, the path reaches that host.
  FUZZ_CHECK(ClassifyPath("\\\\somehost" + text) == PathKind::kNetwork);
  FUZZ_CHECK(ClassifyPath("//somehost/" + text) == PathKind::kNetwork);
  FUZZ_CHECK(ClassifyPath(" \\\\?\\UNC\\" + text) == PathKind::kNetwork);

  const std::vector<ProcessRule> rules = {MakeProcessRule("t", "main.exe", "标签：" + text + "*x：" + text, text)};
  const std::vector<ProcessEntry> running = {{100, text}, {200, "explorer.exe"}};
  for (const RuleConcern& concern : ReviewProcessRules(rules, running)) {
    FUZZ_CHECK(concern.index == 0);
    FUZZ_CHECK(Printable(DescribeRuleConcern(concern)));
  }
  for (const RuleConcern& concern : ReviewPopupRules({PopupRuleFromValues({"t", "c", "0 x 0", "关闭", text})})) {
    FUZZ_CHECK(concern.index == 0);
    FUZZ_CHECK(Printable(DescribeRuleConcern(concern)));
  }
  return 0;
}
