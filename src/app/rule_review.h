#pragma once
// What a set of rules would do that deserves a look before it is accepted (rules from a
// file someone else wrote, say): processes it would end right now, protected names it
// names, paths that reach the network or a device, names that would be ignored. Pure: the
// caller brings the running processes, so the review is the same wherever it runs.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/process_ports.h"
#include "storage/rules.h"

namespace vantrel {

struct RuleConcern {
  std::size_t index;  // 0-based position of the rule in the given rules
  std::string text;   // one line for the user, in Chinese
  bool operator==(const RuleConcern&) const = default;
};

// Classes of the shell's or the program's own windows (never acted on); source paths on
// the network or a device (shown without being opened).
std::vector<RuleConcern> ReviewPopupRules(const std::vector<PopupRule>& rules);

// Per rule, in its entries' order: protected names among the children; children that run
// now while the main program does not (the first pass would end them); child names that
// would be ignored; a file path on the network or a device. In rule order.
std::vector<RuleConcern> ReviewProcessRules(const std::vector<ProcessRule>& rules,
                                            const std::vector<ProcessEntry>& running);

}  // namespace vantrel
