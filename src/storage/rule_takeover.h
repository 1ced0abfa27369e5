#pragma once
// Taking over the rules of an earlier version's Jet 4 database left at the database path:
// both tables are read with our own reader into a new SQLite file built under a
// temporary name; the Jet file is then renamed aside (never written, never deleted) and
// the new file renamed into place. Any failure leaves the Jet file untouched at its name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/jet/jet_database.h"
#include "storage/rule_tables.h"

namespace vantrel {

// Where the rules sit in the Jet file: a table, its record-number column and its text
// columns in our column order. The defaults are our own tables.
struct JetRuleTable {
  std::string table;
  std::string recordNumber;
  std::vector<std::string> columns;  // "" takes an empty value for that column
};

struct JetRuleSource {
  // An earlier version's file has the columns every file has, not the ones added later.
  JetRuleTable popups{kPopupTable, kRecordColumn, {kPopupColumns.begin(), kPopupColumns.begin() + kPopupBaseColumns}};
  JetRuleTable processes{kProcessTable, kRecordColumn, {kProcessColumns.begin(), kProcessColumns.begin() + kProcessBaseColumns}};
};

// One rule as read: record number and texts in our column order.
struct TakenOverRule {
  long long recordNumber = 0;
  std::vector<std::string> values;
};

struct TakenOverRules {
  std::vector<TakenOverRule> popups;
  std::vector<TakenOverRule> processes;
};

// Reads both tables; false with a message when a table or column is missing, a column is
// of a kind that does not hold text (or whole numbers for the record number), or a
// record number is empty or repeated.
bool ReadJetRules(const jet::JetDatabase& database, const JetRuleSource& source,
                  TakenOverRules* rules, std::string* error);

enum class TakeOverOutcome {
  kNotJet,      // no Jet file at the path: nothing to do
  kTakenOver,   // the path now holds a SQLite database with the rules
  kFailed,      // a Jet file that could not be taken over, left as it was
};

struct TakeOverResult {
  TakeOverOutcome outcome = TakeOverOutcome::kNotJet;
  int popupRules = 0;
  int processRules = 0;
  std::string keptAs;  // where the Jet file now is (UTF-8 path)
  std::string error;
};

struct TakeOverOptions {
  JetRuleSource source;
  // Asked before each step ("insert", "keep aside", "into place"); false makes the step
  // fail there, so the clean-up of every step can be exercised.
  std::function<bool(std::string_view step)> proceed;
};

// Takes over the Jet file at `path` (UTF-8), detected by its signature, not its name.
TakeOverResult TakeOverJetDatabase(const std::string& path, const TakeOverOptions& options = {});

// The log line for a take-over that happened.
std::string TakeOverLogLine(const TakeOverResult& result);

}  // namespace vantrel
