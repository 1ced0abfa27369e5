#pragma once
// The processes a running program has started, and those they started in turn, read from
// one snapshot: what the process rule editor offers as the rule's children.
#include <cstdint>
#include <vector>

#include "platform/process_ports.h"

namespace vantrel {

struct TreeProcess {
  ProcessEntry process;
  int depth = 1;  // 1: started by the root itself, 2: by one of those, …
  bool operator==(const TreeProcess&) const = default;
};

// Every process whose chain of parents leads to `rootId`, each after its parent and in
// snapshot order among siblings; the root itself is not listed. A parent id counts only
// for a process that started no earlier than the child (when both creation times are
// known): a process that got the id of the child's ended parent is no parent of it. A
// chain that comes back on itself (ids given again) lists each process once.
std::vector<TreeProcess> DescendantsOf(const std::vector<ProcessEntry>& snapshot, std::uint32_t rootId);

}  // namespace vantrel
