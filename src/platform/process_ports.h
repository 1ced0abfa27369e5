#pragma once
// Processes of the machine, as raw facts; matching by folded name and path rewriting are
// platform-free (process_names.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_ports.h"

namespace vantrel {

struct ProcessEntry {
  std::uint32_t processId = 0;
  std::string exeName;  // file name without folders, as the snapshot reports it
  // When the process started (any unit); with the id it names one process for its whole
  // life, as an id alone does not once the id is given again. 0 when unknown.
  std::uint64_t creationTime = 0;
  // The process that started it, as the system recorded it then: that process may have
  // ended since and its id been given to another (tell them apart by creation time).
  std::uint32_t parentProcessId = 0;

  bool operator==(const ProcessEntry&) const = default;
};

class Processes {
 public:
  virtual ~Processes() = default;
  // One snapshot of all processes, in the snapshot's order; empty when none could be taken.
  virtual std::vector<ProcessEntry> Snapshot() const = 0;
  // Ends the process with exit code 0, but only while it still runs an executable of that
  // file name (ASCII letter case ignored) and, when `creationTime` is not 0, is the process
  // that started then (ProcessEntry::creationTime): an id from an earlier snapshot may have
  // been given to another process since, even to one of the same name. Both are checked on
  // the handle that ends it. True when it was ended.
  virtual bool Terminate(std::uint32_t processId, const std::string& exeName, std::uint64_t creationTime) = 0;
  // The executable path of a process as its first module reports it (\SystemRoot\…, \??\…
  // not yet rewritten); "" when its modules cannot be read.
  virtual std::string RawImagePath(std::uint32_t processId) const = 0;
  // The executable path of the process that owns the window; "" when it cannot be read.
  virtual std::string RawWindowImagePath(WindowHandle window) const = 0;
  // The executable's full path as the system keeps it for the process: one quick call,
  // where listing its modules may take milliseconds. "" when it cannot be read.
  virtual std::string FullImagePath(std::uint32_t processId) const = 0;
  // When the process started, as ProcessEntry::creationTime gives it: with the id it tells
  // the process from a later one that got the same id. 0 when it cannot be read (it ended,
  // or it is not ours to open).
  virtual std::uint64_t CreationTime(std::uint32_t processId) const = 0;
  // The system folder ending in a backslash, and the Windows folder (as the system reports
  // it, never from the environment, which whoever starts the program sets).
  virtual std::string SystemDirectory() const = 0;
  virtual std::string WindowsDirectory() const = 0;
};

}  // namespace vantrel
