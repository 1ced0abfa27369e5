#pragma once
// Rules from outside (a rule file, a downloaded list) taken in as a chain of steps that
// need no window: read → check → plan against what is stored → apply in one transaction.
// Each step returns typed results, never a message; whoever started the chain decides what
// to ask and what to show.
//
// The rule-file command asks the user about the plan's concerns between planning and
// applying. A caller with no one to ask (a subscription) runs the same chain:
//
//   RulePackResult checked = CheckRulePack(bytes);  // read and check the whole file
//   // refuse a RulePackError, or a pack of a kind it does not take (pack.kind)
//   auto plan = PlanImport(target, std::get<RulePack>(checked).popupRules);
//   // nullopt: `target` could not be read; decide on plan->concerns (NamesProtected…)
//   bool written = ApplyImport(target, *plan);  // one transaction: everything or nothing
//
// where `target` is its own RuleImportTarget. Every check of a rule file is in
// CheckRulePack: the format, the size cap (kRulePackMaxBytes), the 255-character cap of
// every value, the caps of a rule text, and a class or a title in every pop-up rule. What
// the program never touches whatever a rule says (protected windows and processes) comes
// back as typed concerns of the plan.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_ports.h"
#include "rulepacks/rule_review.h"
#include "storage/rule_pack.h"
#include "storage/rule_store.h"

namespace vantrel {

// Read: the file's bytes, checked. The whole pack, or the first fault (a file that cannot
// be read or is over the size cap included).
RulePackResult ReadRulePackFile(const std::string& path);
// Check: bytes from anywhere (a file, a download), checked whole.
RulePackResult CheckRulePack(std::string_view bytes);

// Where an import's rules go. Rule: PopupRule or ProcessRule.
template <typename Rule>
class RuleImportTarget {
 public:
  // The rules the incoming ones are compared with: one identical in every field to one of
  // these is a duplicate and not added. nullopt when they cannot be read; nothing is planned.
  // A target replaced whole at each update (a subscription's list) gives here the rules it
  // must not repeat (the user's own), not its own earlier ones.
  virtual std::optional<std::vector<Rule>> Present() = 0;
  // Writes the plan's additions in one transaction, all or none; false when nothing was
  // written. The user's table adds them to its rules; a subscription's list may replace
  // its rules with them.
  virtual bool Apply(const std::vector<Rule>& additions) = 0;

 protected:
  ~RuleImportTarget() = default;
};

// The user's own table of the kind in the rule database.
template <typename Rule>
class UserRuleTable final : public RuleImportTarget<Rule> {
 public:
  explicit UserRuleTable(RuleStore& store) : m_store(store) {}
  std::optional<std::vector<Rule>> Present() override { return m_store.Load<Rule>(); }
  bool Apply(const std::vector<Rule>& additions) override { return m_store.AddAll(additions); }

 private:
  RuleStore& m_store;
};

// Plan: what the incoming rules would change.
template <typename Rule>
struct ImportPlan {
  std::vector<Rule> additions;         // in the incoming rules' order
  std::vector<std::size_t> positions;  // each addition's 0-based place among the incoming rules
  std::size_t duplicates = 0;          // identical to a present rule or an earlier incoming one
  // The review of the additions only (a duplicate changes nothing, whatever it says); each
  // concern's index is its rule's place among the incoming rules.
  std::vector<RuleConcern> concerns;
};

// `running`: the processes that run now, for the review of process rules; pop-up rules
// need none.
template <typename Rule>
std::optional<ImportPlan<Rule>> PlanImport(RuleImportTarget<Rule>& target, const std::vector<Rule>& incoming,
                                           const std::vector<ProcessEntry>& running = {}) {
  const std::optional<std::vector<Rule>> present = target.Present();
  if (!present) return std::nullopt;
  MergePlan merge = PlanMerge(*present, incoming);
  ImportPlan<Rule> plan;
  plan.duplicates = merge.skipped;
  plan.positions = std::move(merge.added);
  plan.additions.reserve(plan.positions.size());
  for (const std::size_t i : plan.positions) plan.additions.push_back(incoming[i]);
  for (RuleConcern& concern : ReviewRules(plan.additions, running)) {
    concern.index = plan.positions[concern.index];
    plan.concerns.push_back(std::move(concern));
  }
  return plan;
}

// Apply: the additions into the target, in one transaction.
template <typename Rule>
bool ApplyImport(RuleImportTarget<Rule>& target, const ImportPlan<Rule>& plan) {
  return target.Apply(plan.additions);
}

}  // namespace vantrel
