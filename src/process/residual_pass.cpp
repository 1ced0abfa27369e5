/*
 * Answers the residual pass's questions about processes in two ways, then rebuilds the residual
 * table from those answers. ProcessTable indexes one snapshot by folded name and creation time and
 * keeps that index in step with its own terminations. An optional ImagePathCache carries paths
 * across passes, keyed by id and creation time. FreshLookups answers each question with a new look
 * at the machine.
 */
#include "process/residual_pass.h"

#include "platform/name_checks.h"
#include "platform/process_names.h"
#include "platform/process_queries.h"
#include "platform/program_path.h"
#include "platform/protected_processes.h"
#include "process/process_texts.h"

namespace vantrel {

const std::string* ImagePathCache::Find(std::uint32_t processId, std::uint64_t creationTime) const {
  const auto found = m_paths.find(processId);
  // A stored path answers only for the same id and creation time: id 400 cached at time 1000
  // misses once a process reusing 400 starts at 2000, so it is read again and Store overwrites it.
  if (creationTime == 0 || found == m_paths.end() || found->second.creationTime != creationTime) return nullptr;
  return &found->second.path;
}

void ImagePathCache::Store(std::uint32_t processId, std::uint64_t creationTime, std::string path) {
  if (creationTime == 0) return;  // an id alone may name another process by the next pass
  m_paths[processId] = {creationTime, std::move(path)};
}

void ImagePathCache::KeepOnly(const std::vector<ProcessEntry>& running) {
  // An entry survives only when its id still runs with the same creation time, so paths of ended
  // processes and of reused ids are dropped.
  std::unordered_map<std::uint32_t, Known> kept;
  for (const ProcessEntry& entry : running) {
    const auto found = m_paths.find(entry.processId);
    if (found != m_paths.end() && found->second.creationTime == entry.creationTime)
      kept.emplace(entry.processId, std::move(found->second));
  }
  m_paths.swap(kept);
}

ProcessTable::ProcessTable(Processes& processes, std::uint32_t ownProcessId, ImagePathCache* paths)
    : m_processes(processes), m_ownProcessId(ownProcessId), m_paths(paths) {
  // Names are folded once here, so each later question is one map find; ids per name keep snapshot
  // order, which FindChild and EndChild rely on for "first".
  m_snapshot = processes.Snapshot();
  for (const ProcessEntry& entry : m_snapshot) {
    m_idsByFoldedName[FoldProcessName(entry.exeName)].push_back(entry.processId);
    m_creationTimes[entry.processId] = entry.creationTime;
  }
  // An empty snapshot is a failed one: the cache is kept for the next.
  if (m_paths && !m_snapshot.empty()) m_paths->KeepOnly(m_snapshot);
}

const std::vector<std::uint32_t>* ProcessTable::IdsOf(const std::string& name) const {
  const auto found = m_idsByFoldedName.find(FoldProcessName(name));
  return found == m_idsByFoldedName.end() || found->second.empty() ? nullptr : &found->second;
}

std::uint32_t ProcessTable::FindChild(const std::string& name) {
  const auto* ids = IdsOf(name);
  return ids ? ids->front() : 0;
}

std::string ProcessTable::ImagePath(std::uint32_t processId) {
  if (!m_paths) {
    std::string path = GetProcessImagePath(m_processes, processId);
    // One unreadable path clears the flag for the rest of the table's life.
    m_everyPathRead = m_everyPathRead && !path.empty();
    return path;
  }
  // With no known creation time Find misses and Store refuses, so such a process is read on every
  // call.
  const std::uint64_t creationTime = CreationTimeOf(processId);
  if (const std::string* known = m_paths->Find(processId, creationTime)) return *known;
  std::string path = GetProcessImagePath(m_processes, processId);
  // A path that could not be read is asked again next time: the process may be starting.
  if (!path.empty()) m_paths->Store(processId, creationTime, path);
  m_everyPathRead = m_everyPathRead && !path.empty();
  return path;
}

std::uint64_t ProcessTable::CreationTimeOf(std::uint32_t processId) const {
  const auto created = m_creationTimes.find(processId);
  return created == m_creationTimes.end() ? 0 : created->second;
}

bool ProcessTable::MainRuns(const std::string& name) { return IdsOf(name) != nullptr; }

bool ProcessTable::EndChild(const std::string& name) {
  const auto found = m_idsByFoldedName.find(FoldProcessName(name));
  if (found == m_idsByFoldedName.end()) return false;
  std::vector<std::uint32_t>& ids = found->second;
  // Example: ids [12, 30, 45], with 12 the program's own and 30 spared: 45 gets the one attempt
  // and true is returned even if it survives; on success the list becomes [12, 30]. The return
  // right after erase keeps the erased iterator from being advanced.
  for (auto id = ids.begin(); id != ids.end(); ++id) {
    if (*id == m_ownProcessId || IsSpared(*id, name)) continue;
    // A process that survived stays listed, as a fresh look would still see it.
    if (m_processes.Terminate(*id, name, CreationTimeOf(*id))) ids.erase(id);
    return true;
  }
  return false;
}

std::vector<std::uint32_t> ProcessTable::ProcessesNamed(const std::string& name) {
  const auto* ids = IdsOf(name);
  return ids ? *ids : std::vector<std::uint32_t>{};
}

EndAttempt ProcessTable::EndChildProcess(std::uint32_t processId, const std::string& name) {
  if (processId == m_ownProcessId) return EndAttempt::kOwnProcess;
  if (IsSpared(processId, name)) return EndAttempt::kProtected;
  if (m_processes.Terminate(processId, name, CreationTimeOf(processId))) {
    // Gone from the table as from the machine; a survivor stays listed.
    if (const auto found = m_idsByFoldedName.find(FoldProcessName(name)); found != m_idsByFoldedName.end())
      std::erase(found->second, processId);
  }
  // Returned whether or not Terminate succeeded; a failed attempt leaves the id listed.
  return EndAttempt::kAttempted;
}

bool ProcessTable::IsSpared(std::uint32_t processId, const std::string& name) {
  // The image path and Windows directory are fetched only for names on the protected list; other
  // names pass empty strings, so their check costs no path read.
  if (!IsProtectedProcessName(name)) return IsProtectedProcess(processId, name, "", "", m_ownProcessId);
  return IsProtectedProcess(processId, name, ImagePath(processId), m_processes.WindowsDirectory(), m_ownProcessId);
}

bool ProcessTable::ProtectedRuns(const std::string& name) {
  const auto* ids = IdsOf(name);
  if (!ids) return false;
  // True when any process of the name other than the program's own is spared, even if others of
  // that name could be ended.
  for (const std::uint32_t id : *ids)
    if (id != m_ownProcessId && IsSpared(id, name)) return true;
  return false;
}

std::uint32_t FreshLookups::FindChild(const std::string& name) { return FindProcessId(m_processes, name, false); }

std::string FreshLookups::ImagePath(std::uint32_t processId) { return GetProcessImagePath(m_processes, processId); }

bool FreshLookups::MainRuns(const std::string& name) { return ProcessExists(m_processes, name, false); }

bool FreshLookups::EndChild(const std::string& name) {
  const ProcessEntry found = FindEndableProcess(m_processes, name, m_ownProcessId);
  if (found.processId == 0) return false;
  // True once an endable process was found, whatever Terminate reports.
  m_processes.Terminate(found.processId, name, found.creationTime);
  return true;
}

bool FreshLookups::ProtectedRuns(const std::string& name) {
  bool spared = false;
  // Only the flag filled in through the out pointer is used; the returned id is dropped.
  FindEndableProcessId(m_processes, name, m_ownProcessId, &spared);
  return spared;
}

std::vector<std::uint32_t> FreshLookups::ProcessesNamed(const std::string& name) {
  std::vector<std::uint32_t> ids;
  const std::string wanted = FoldProcessName(name);
  for (const ProcessEntry& entry : m_processes.Snapshot())
    if (FoldProcessName(entry.exeName) == wanted) ids.push_back(entry.processId);
  return ids;
}

EndAttempt FreshLookups::EndChildProcess(std::uint32_t processId, const std::string& name) {
  if (m_ownProcessId != 0 && processId == m_ownProcessId) return EndAttempt::kOwnProcess;
  if (MustSpareProcess(m_processes, processId, name, m_ownProcessId)) return EndAttempt::kProtected;
  // The creation time comes from a new snapshot; 0 is passed when the process no longer appears in
  // it.
  std::uint64_t creationTime = 0;
  for (const ProcessEntry& entry : m_processes.Snapshot())
    if (entry.processId == processId) creationTime = entry.creationTime;
  m_processes.Terminate(processId, name, creationTime);
  return EndAttempt::kAttempted;
}

namespace {

// The process an entry limited to `limit` stands for: the first of its name whose path is
// that path. `unreadable` says a process of the name was passed over for want of its path.
struct LimitedChild {
  std::uint32_t processId = 0;
  std::string path;
  bool unreadable = false;
};

LimitedChild FindLimitedChild(ResidualLookups& lookups, const std::string& name, const std::string& limit) {
  LimitedChild found;
  const std::string wanted = ProgramKey(limit);
  for (const std::uint32_t id : lookups.ProcessesNamed(name)) {
    std::string path = lookups.ImagePath(id);
    if (path.empty()) {
      // Set even when a later process matches; it matters only when none did. Example: ids [7, 9],
      // 7 unreadable and 9 matching, gives 9 with the flag set.
      found.unreadable = true;
    } else if (ProgramKey(path) == wanted) {
      found.processId = id;
      found.path = std::move(path);
      return found;
    }
  }
  return found;
}

}  // namespace

void BuildResidualTable(const std::vector<ProcessRule>& rules, TableModel& residual, ResidualLookups& lookups,
                        bool monitoring, const std::function<void(const ProcessRule& rule, const std::string& residentName)>& ended,
                        const RuleChildReport& spared, const RuleChildReport& ignored,
                        const RuleChildReport& unreadable) {
  // Cleared first, so every row comes from this pass's rules and lookups.
  residual.Clear();
  for (const ProcessRule& rule : rules) {
    if (!rule.enabled) continue;  // switched off: its children are neither listed nor ended
    const std::string& mainName = rule.processName;
    for (const ChildEntry& entry : rule.children) {
      // Numbered from the row count before appending, so numbers run 1, 2, 3 across all enabled
      // rules with no gaps for disabled ones; the other cells are filled after the branches below.
      const std::size_t row = residual.AppendRow({std::to_string(residual.RowCount() + 1)});
      std::string path;
      // Looked up before the name check, so even an ignored entry shows its limit in the limit
      // column.
      const std::string* limit = FindChildPath(rule.childPaths, entry.childName);
      if (CheckProcessName(entry.childName) != TextProblem::kNone) {
        path = text::kChildNotRunning;
        if (ignored) ignored(rule, entry.childName);
      } else if (limit != nullptr) {
        LimitedChild child = FindLimitedChild(lookups, entry.childName, *limit);
        if (child.processId != 0) {
          path = std::move(child.path);
          // MainRuns is asked only while monitoring; the matching process itself is ended by id,
          // and kOwnProcess is reported nowhere.
          if (monitoring && !lookups.MainRuns(mainName)) {
            const EndAttempt attempt = lookups.EndChildProcess(child.processId, entry.childName);
            if (attempt == EndAttempt::kAttempted) ended(rule, entry.residentName);
            else if (attempt == EndAttempt::kProtected && spared) spared(rule, entry.childName);
          }
        } else {
          path = text::kChildNotRunning;
          // Reported only when an unreadable path may have hidden the match and the main program
          // is absent, so an end would have been tried.
          if (child.unreadable && monitoring && unreadable && !lookups.MainRuns(mainName))
            unreadable(rule, entry.childName);
        }
      } else if (const std::uint32_t id = lookups.FindChild(entry.childName); id != 0) {
        // The path shown is that of the first process of the name, while EndChild attempts the
        // first endable one, which differs when the first is the program's own or spared.
        path = lookups.ImagePath(id);
        if (monitoring && !lookups.MainRuns(mainName)) {
          if (lookups.EndChild(entry.childName))
            ended(rule, entry.residentName);
          else if (spared && lookups.ProtectedRuns(entry.childName))
            spared(rule, entry.childName);
        }
      } else {
        path = text::kChildNotRunning;
      }
      residual.SetCell(row, kResidentNameColumn, entry.residentName);
      residual.SetCell(row, kChildNameColumn, entry.childName);
      residual.SetCell(row, kResidualMainNameColumn, mainName);
      residual.SetCell(row, kResidualPathColumn, std::move(path));
      residual.SetCell(row, kResidualLimitColumn, limit != nullptr ? *limit : std::string(text::kChildAnyPath));
    }
  }
}

}  // namespace vantrel
