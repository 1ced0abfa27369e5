#pragma once
// One pass over the process rules: the residual table rebuilt from nothing, and while
// monitoring every listed child that runs without its main program ended.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/process_ports.h"
#include "platform/table_model.h"
#include "storage/rules.h"

namespace vantrel {

// 程序终结列表: the row's place, the entry's label, the child's process name, the main
// program's process name, the running child's path or text::kChildNotRunning, and the path
// the entry is limited to or text::kChildAnyPath.
enum ResidualColumn : std::size_t {
  kResidualOrderColumn,
  kResidentNameColumn,
  kChildNameColumn,
  kResidualMainNameColumn,
  kResidualPathColumn,
  kResidualLimitColumn,
  kResidualColumnCount
};

// One attempt at a given process: made, or refused because no rule may end that process.
enum class EndAttempt { kAttempted, kOwnProcess, kProtected };

// What the pass asks about processes. Names are compared with ASCII letter case ignored.
class ResidualLookups {
 public:
  virtual ~ResidualLookups() = default;
  // The first process of that name in snapshot order; 0 when none runs.
  virtual std::uint32_t FindChild(const std::string& name) = 0;
  virtual std::string ImagePath(std::uint32_t processId) = 0;
  virtual bool MainRuns(const std::string& name) = 0;
  // One attempt at the first process of that name other than the program's own and the
  // protected ones; false when there was none to attempt (the program never ends itself
  // or the system's processes, whatever a rule says).
  virtual bool EndChild(const std::string& name) = 0;
  // Whether a process of that name runs that no rule may end (protected_processes.h); the
  // program's own process is spared without a word and does not count.
  virtual bool ProtectedRuns(const std::string& name) = 0;
  // Every running process of that name, in snapshot order.
  virtual std::vector<std::uint32_t> ProcessesNamed(const std::string& name) = 0;
  // One attempt at that very process (still of that name), unless it is the program's own
  // or a protected one.
  virtual EndAttempt EndChildProcess(std::uint32_t processId, const std::string& name) = 0;
};

// Image paths of running processes, kept from pass to pass: a process's path does not
// change while it runs, and reading it (its module list) costs more than the snapshot.
// Known by id and creation time, so a new process that gets an old id is read afresh.
class ImagePathCache {
 public:
  // The cached path of that process; nullptr when there is none.
  const std::string* Find(std::uint32_t processId, std::uint64_t creationTime) const;
  void Store(std::uint32_t processId, std::uint64_t creationTime, std::string path);
  // Forgets every process that is not among these.
  void KeepOnly(const std::vector<ProcessEntry>& running);
  std::size_t Size() const { return m_paths.size(); }

 private:
  struct Known {
    std::uint64_t creationTime = 0;
    std::string path;
  };
  std::unordered_map<std::uint32_t, Known> m_paths;
};

// One snapshot answers the whole pass. A snapshot costs milliseconds (tens of them with
// a hundred processes under Wine), so a look at the machine per question would make a
// pass of a hundred entries longer than its period. The table follows its own
// terminations, so later questions get the answers a fresh look would give.
class ProcessTable final : public ResidualLookups {
 public:
  // With a cache, a path read in an earlier pass is not read again while its process runs.
  ProcessTable(Processes& processes, std::uint32_t ownProcessId, ImagePathCache* paths = nullptr);

  std::uint32_t FindChild(const std::string& name) override;
  std::string ImagePath(std::uint32_t processId) override;
  bool MainRuns(const std::string& name) override;
  bool EndChild(const std::string& name) override;
  bool ProtectedRuns(const std::string& name) override;
  std::vector<std::uint32_t> ProcessesNamed(const std::string& name) override;
  EndAttempt EndChildProcess(std::uint32_t processId, const std::string& name) override;

  // The snapshot the table answers from.
  const std::vector<ProcessEntry>& Entries() const { return m_snapshot; }
  // False once a path could not be read: a later look may read it.
  bool EveryPathRead() const { return m_everyPathRead; }

 private:
  const std::vector<std::uint32_t>* IdsOf(const std::string& name) const;
  bool IsSpared(std::uint32_t processId, const std::string& name);
  // As the snapshot saw it; 0 when unknown. The end is checked against it, so a process
  // that took the id of one ended meanwhile is never ended in its place.
  std::uint64_t CreationTimeOf(std::uint32_t processId) const;

  Processes& m_processes;
  std::uint32_t m_ownProcessId;
  std::unordered_map<std::string, std::vector<std::uint32_t>> m_idsByFoldedName;  // snapshot order
  ImagePathCache* m_paths;
  std::unordered_map<std::uint32_t, std::uint64_t> m_creationTimes;  // by id, from the snapshot
  std::vector<ProcessEntry> m_snapshot;
  bool m_everyPathRead = true;
};

// What the last pass's table was built from, when building it again would give the same
// table: the same rules, the same monitoring state, the same processes (each known by id
// and creation time), nothing ended or attempted and every path read. On an idle desktop
// that is most passes, and the table of a long list costs more than the snapshot.
struct ResidualPassMemo {
  bool valid = false;
  std::uint64_t rulesRevision = 0;
  std::uint64_t tableRevision = 0;
  bool monitoring = false;
  std::vector<ProcessEntry> processes;
};

// The same questions, each answered by its own look at the machine: the plain reading of
// the queries, kept as the reference the table is checked and measured against.
class FreshLookups final : public ResidualLookups {
 public:
  FreshLookups(Processes& processes, std::uint32_t ownProcessId)
      : m_processes(processes), m_ownProcessId(ownProcessId) {}

  std::uint32_t FindChild(const std::string& name) override;
  std::string ImagePath(std::uint32_t processId) override;
  bool MainRuns(const std::string& name) override;
  bool EndChild(const std::string& name) override;
  bool ProtectedRuns(const std::string& name) override;
  std::vector<std::uint32_t> ProcessesNamed(const std::string& name) override;
  EndAttempt EndChildProcess(std::uint32_t processId, const std::string& name) override;

 private:
  Processes& m_processes;
  std::uint32_t m_ownProcessId;
};

// Rebuilds `residual` from the rules: one row per listed entry (each rule's children: the
// non-empty entries, at most kMaxRuleTextEntries a rule), numbered from 1, with the
// running child's path or kChildNotRunning, and the path the entry is limited to. An entry
// limited to a path (ProcessRule::childPaths) stands for the first process of its name
// whose path is that path, compared as program paths are (program_path.h); a process whose
// path cannot be read is never taken for it, and when that left the entry without a
// process while its main program does not run, `unreadable` is told. While `monitoring`, each running child whose
// main program does not run gets one attempt, reported through `ended` with its rule and
// the entry's label whether or not the process really ended. A protected process is spared and
// reported through `spared`; a child name that is no plain file name (control characters,
// over-long, a path) is never looked up, shown as not running and reported through
// `ignored`. Both with the rule and the child name, at every pass. The entries were read
// with the rules, so a list of thousands of rules whose texts list nothing costs nothing.
using RuleChildReport = std::function<void(const ProcessRule& rule, const std::string& childName)>;
void BuildResidualTable(const std::vector<ProcessRule>& rules, TableModel& residual, ResidualLookups& lookups,
                        bool monitoring, const std::function<void(const ProcessRule& rule, const std::string& residentName)>& ended,
                        const RuleChildReport& spared = {}, const RuleChildReport& ignored = {},
                        const RuleChildReport& unreadable = {});

}  // namespace vantrel
