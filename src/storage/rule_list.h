#pragma once
// The rules of one kind as the program holds them, in list order, with a revision that
// changes whenever they are replaced: what is derived from them (the pop-up index, the
// leftover pass's table) is rebuilt only when it moved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "storage/rules.h"

namespace vantrel {

template <typename Rule>
class RuleList {
 public:
  const std::vector<Rule>& All() const { return m_rules; }
  std::size_t Size() const { return m_rules.size(); }
  bool Empty() const { return m_rules.empty(); }
  const Rule& operator[](std::size_t i) const { return m_rules[i]; }
  // The rule at a list's selection; nullptr for none (-1) or one past the end.
  const Rule* At(int selection) const {
    return selection >= 0 && static_cast<std::size_t>(selection) < m_rules.size() ? &m_rules[selection] : nullptr;
  }
  // Moves on at every Replace; with the list's address it tells a consumer whether what
  // it derived is still current.
  std::uint64_t Revision() const { return m_revision; }

  // `count` more hits of the rule stored under `record`, the last at `when`, as the store
  // has just recorded them; the revision stays, since nothing derived from the rules
  // depends on their hits. The rule, or nullptr when none holds that record.
  const Rule* NoteHits(RecordId record, std::uint64_t count, const std::string& when) {
    for (Rule& rule : m_rules) {
      if (rule.record != record) continue;
      rule.hits.count += count;
      rule.hits.last = when;
      return &rule;
    }
    return nullptr;
  }

  void Replace(std::vector<Rule> rules) {
    m_rules = std::move(rules);
    ++m_revision;
  }

 private:
  std::vector<Rule> m_rules;
  std::uint64_t m_revision = 0;
};

using PopupRules = RuleList<PopupRule>;
using ProcessRules = RuleList<ProcessRule>;

}  // namespace vantrel
