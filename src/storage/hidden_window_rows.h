#pragma once
// The record of hidden windows as the rules database keeps it: one row for each window a
// hide rule hid and for each window the user took back from its rule, so that an exit, a
// crash or a restart loses neither.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/rule_database.h"
#include "storage/rules.h"

namespace vantrel {

// One window as it was when its rule hid it. The handle, the process id with the process's
// creation time, and the class tell it apart from a later window that gets the same handle.
struct HiddenWindowRow {
  std::uint64_t window = 0;
  RecordId rule = 0;
  std::uint32_t processId = 0;
  std::uint64_t creationTime = 0;  // 0: unknown
  std::string className;
  std::string title;
  std::string program;
  bool restored = false;  // given back by the user: its rule leaves it alone while it lives
  bool operator==(const HiddenWindowRow&) const = default;
};

class HiddenWindowStore {
 public:
  virtual ~HiddenWindowStore() = default;
  // The rows in the order they were saved, at most `limit` of them; a row that does not
  // read as one (a number that is none, a handle, process or rule of 0, a flag other than
  // 0 or 1: a file edited elsewhere) is passed over. nullopt when the table cannot be read.
  virtual std::optional<std::vector<HiddenWindowRow>> LoadHiddenWindows(std::size_t limit) = 0;
  // The whole record replaced by `rows`, in one transaction; false, with the stored record
  // as it was, when it fails. A file another program holds locked fails it at once: the
  // next change writes it again.
  virtual bool SaveHiddenWindows(const std::vector<HiddenWindowRow>& rows) = 0;
};

// One stored row read back; nullopt for a row that does not read as one.
std::optional<HiddenWindowRow> HiddenWindowRowFrom(const Record& record);

}  // namespace vantrel
