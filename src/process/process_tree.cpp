/*
 * Lists a root's descendants from one snapshot: entries are indexed under their parent id, then
 * walked depth first with an explicit stack. Creation times veto impossible parent links, and a
 * set of listed ids stops cycles and repeats.
 */
#include "process/process_tree.h"

#include <set>
#include <unordered_map>

namespace vantrel {

namespace {

bool MayBeParentOf(const ProcessEntry& parent, const ProcessEntry& child) {
  // Unknown (0) times cannot rule a link out; equal times allow it.
  if (parent.creationTime == 0 || child.creationTime == 0) return true;
  return parent.creationTime <= child.creationTime;
}

}  // namespace

std::vector<TreeProcess> DescendantsOf(const std::vector<ProcessEntry>& snapshot, std::uint32_t rootId) {
  std::vector<TreeProcess> tree;
  const ProcessEntry* root = nullptr;
  for (const ProcessEntry& entry : snapshot)
    if (entry.processId == rootId) root = &entry;
  if (root == nullptr || rootId == 0) return tree;

  std::unordered_map<std::uint32_t, std::vector<const ProcessEntry*>> childrenOf;  // snapshot order
  for (const ProcessEntry& entry : snapshot)
    if (entry.processId != entry.parentProcessId) childrenOf[entry.parentProcessId].push_back(&entry);

  std::set<std::uint32_t> listed = {rootId};
  // Depth first, so each process comes right after its parent and its own descendants.
  struct Step {
    const ProcessEntry* parent;
    std::size_t next;
    int depth;
  };
  // Root R with children A and C, and B under A, gives A at depth 1, B at depth 2, C at depth 1.
  std::vector<Step> path = {{root, 0, 1}};
  while (!path.empty()) {
    Step& step = path.back();
    const auto found = childrenOf.find(step.parent->processId);
    if (found == childrenOf.end() || step.next >= found->second.size()) {
      path.pop_back();
      continue;
    }
    const ProcessEntry& child = *found->second[step.next++];
    if (!MayBeParentOf(*step.parent, child) || !listed.insert(child.processId).second) continue;
    tree.push_back({child, step.depth});
    path.push_back({&child, 0, step.depth + 1});
  }
  return tree;
}

}  // namespace vantrel
