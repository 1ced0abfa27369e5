#include "popup/title_pattern.h"

#include <cstddef>

namespace vantrel {

namespace {

// The length of the UTF-8 character that starts at `at`; a stray continuation byte counts
// as one, so a title that is not valid UTF-8 still ends.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  while (length > 1 && (at + length > text.size())) --length;
  return length;
}

}  // namespace

bool HasWildcard(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

// The greedy match with one step back to the last "*": linear in practice and never worse
// than the product of the two lengths, with no recursion a long title could exhaust.
bool MatchesTitlePattern(std::string_view pattern, std::string_view title) {
  std::size_t p = 0, t = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (t < title.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = ++p;
      resumeAt = t;
      continue;
    }
    const std::size_t titleLength = CharacterLength(title, t);
    if (p < pattern.size()) {
      if (pattern[p] == '?') {
        ++p;
        t += titleLength;
        continue;
      }
      const std::size_t patternLength = CharacterLength(pattern, p);
      if (patternLength == titleLength && pattern.substr(p, patternLength) == title.substr(t, titleLength)) {
        p += patternLength;
        t += titleLength;
        continue;
      }
    }
    if (starAt == std::string_view::npos) return false;
    // The last "*" takes one character more, and the rest is tried again after it.
    p = starAt;
    resumeAt += CharacterLength(title, resumeAt);
    t = resumeAt;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace vantrel
