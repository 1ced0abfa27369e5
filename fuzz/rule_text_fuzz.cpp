// libFuzzer target: any bytes as a process rule's text. Splitting never crashes, loses or
// invents text, and never cuts a UTF-8 character in two.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "process/rule_match.h"
#include "storage/rule_text_limits.h"

namespace {

using namespace vantrel;

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      length = 1;
      code = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Where the first and the last colon of either kind start and end, npos when none.
struct Colons {
  std::size_t first = std::string_view::npos, lastEnd = std::string_view::npos;
};

Colons FindColons(std::string_view entry) {
  Colons colons;
  for (std::size_t i = 0; i < entry.size();) {
    std::size_t length = 0;
    if (entry[i] == kAsciiChildSeparator) length = 1;
    else if (entry.substr(i, kChildSeparator.size()) == kChildSeparator) length = kChildSeparator.size();
    if (length == 0) {
      ++i;
      continue;
    }
    if (colons.first == std::string_view::npos) colons.first = i;
    colons.lastEnd = i + length;
    i += length;
  }
  return colons;
}

bool HoldsColon(const std::string& text) {
  return text.find(kChildSeparator) != std::string::npos || text.find(kAsciiChildSeparator) != std::string::npos;
}

void CheckEntry(std::string_view entry, const ChildEntry& parsed) {
  const Colons colons = FindColons(entry);
  if (colons.first == std::string_view::npos) {
    FUZZ_CHECK(parsed.residentName.empty() && parsed.childName.empty());
    return;
  }
  // Both names are pieces of the entry: the label its start, the process name its end.
  FUZZ_CHECK(entry.substr(0, parsed.residentName.size()) == parsed.residentName);
  FUZZ_CHECK(parsed.childName.size() <= entry.size());
  FUZZ_CHECK(entry.substr(entry.size() - parsed.childName.size()) == parsed.childName);
  FUZZ_CHECK(parsed.residentName.size() == colons.first);
  FUZZ_CHECK(parsed.childName.size() == entry.size() - colons.lastEnd);
  FUZZ_CHECK(!HoldsColon(parsed.residentName));
  FUZZ_CHECK(!HoldsColon(parsed.childName));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> entries = SplitRuleText(text);

  // Joined again with "*" the entries give the text back, less one trailing "*": the
  // empty text after the last "*" is no entry.
  std::string joined;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    FUZZ_CHECK(entries[i].find(kEntrySeparator) == std::string::npos);
    if (i > 0) joined += kEntrySeparator;
    joined += entries[i];
  }
  std::string_view expected = text;
  if (!expected.empty() && expected.back() == kEntrySeparator) expected.remove_suffix(1);
  FUZZ_CHECK(joined == expected);
  FUZZ_CHECK(entries.empty() == text.empty());

  const std::vector<ChildEntry> parsed = ParseRuleText(text);
  FUZZ_CHECK(parsed.size() == entries.size());
  const bool validText = IsValidUtf8(text);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    FUZZ_CHECK(parsed[i] == ParseChildEntry(entries[i]));
    CheckEntry(entries[i], parsed[i]);
    if (validText) {
      FUZZ_CHECK(IsValidUtf8(entries[i]));
      FUZZ_CHECK(IsValidUtf8(parsed[i].residentName));
      FUZZ_CHECK(IsValidUtf8(parsed[i].childName));
    }
  }

  // What the leftover pass lists: the non-empty entries, the first 64 of them; and the
  // limits' check counts the entries as the split does.
  std::vector<ChildEntry> listed;
  bool emptyEntry = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    emptyEntry = emptyEntry || entries[i].empty();
    if (!entries[i].empty() && listed.size() < kMaxRuleTextEntries) listed.push_back(parsed[i]);
  }
  FUZZ_CHECK(ResidualEntries(text) == listed);
  const RuleTextCheck check = CheckRuleTextEntries(text);
  FUZZ_CHECK(check.entries == entries.size());
  FUZZ_CHECK((check.fault == RuleTextFault::kTooManyEntries) == (entries.size() > kMaxRuleTextEntries));
  FUZZ_CHECK((check.fault == RuleTextFault::kEmptyEntry) == (entries.size() <= kMaxRuleTextEntries && emptyEntry));
  return 0;
}
