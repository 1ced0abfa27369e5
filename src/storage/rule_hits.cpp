/*
 * Reads a rule's stored hit columns into a RuleHits, taking the count only when the whole text
 * parses as an unsigned number.
 */
#include "storage/rule_hits.h"

#include <charconv>

namespace vantrel {

RuleHits HitsFromValues(const std::string& count, const std::string& last) {
  RuleHits hits;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
  // "12x", "-1", "" or a value past 64 bits all leave the count at 0.
  if (error == std::errc() && end == count.data() + count.size()) hits.count = value;
  hits.last = last;
  return hits;
}

}  // namespace vantrel
