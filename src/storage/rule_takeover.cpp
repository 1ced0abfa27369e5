/*
 * Moves the rules out of an earlier version's Jet file into a new SQLite file, then swaps the two
 * files. TakeOverJetDatabase checks the signature and reads the whole file. ReadJetRules uses
 * ReadTable to turn each table into TakenOverRule values, which become one insert transaction into
 * a temporary file. That file is closed, the Jet file is renamed aside under AsideName, and the
 * temporary file is renamed into place. A step that fails removes the temporary file, and once the
 * Jet file has moved it is renamed back.
 */
#include "storage/rule_takeover.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "platform/utf8_path.h"
#include "storage/rule_database.h"
#include "storage/rule_tables.h"
#include "storage/storage_texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Column type codes the reader reports: the record column must carry one of the first three, and
// each rule column one of the last two.
constexpr std::uint8_t kLongInteger = 0x04;
constexpr std::uint8_t kInteger = 0x03;
constexpr std::uint8_t kByte = 0x02;
constexpr std::uint8_t kText = 0x0A;
constexpr std::uint8_t kMemo = 0x0C;
// Enough to see the signature and the version byte.
constexpr std::size_t kSignatureBytes = 0x15;

// Checks each column before reading any row. A missing or wrongly typed column, a row without a
// number, or a number that does not parse or repeats returns false with a message; rules pushed
// for earlier rows stay in `rules`.
bool ReadTable(const jet::JetDatabase& database, const JetRuleTable& wanted,
               std::vector<TakenOverRule>* rules, std::string* error) {
  const auto table = database.ReadTable(wanted.table, error);
  if (!table) return false;
  const int number = table->ColumnIndex(wanted.recordNumber);
  if (number < 0) {
    *error = wanted.table + " has no column " + wanted.recordNumber;
    return false;
  }
  const std::uint8_t numberType = table->columns[number].type;
  if (numberType != kLongInteger && numberType != kInteger && numberType != kByte) {
    *error = wanted.table + "." + wanted.recordNumber + " is not a whole number";
    return false;
  }
  // Holds the table's index for each wanted name, or -1 for a name left empty, so the values stay
  // in our column order.
  std::vector<int> columns;
  for (const auto& name : wanted.columns) {
    if (name.empty()) {
      columns.push_back(-1);
      continue;
    }
    const int index = table->ColumnIndex(name);
    if (index < 0) {
      *error = wanted.table + " has no column " + name;
      return false;
    }
    const std::uint8_t type = table->columns[index].type;
    if (type != kText && type != kMemo) {
      *error = wanted.table + "." + name + " does not hold text";
      return false;
    }
    columns.push_back(index);
  }
  // The numbers seen so far, so a second row with the same number fails the read.
  std::set<long long> seen;
  for (const auto& row : table->rows) {
    TakenOverRule rule;
    const auto& text = row[number];
    if (!text) {
      *error = wanted.table + " has a row without a record number";
      return false;
    }
    const auto parsed =
        std::from_chars(text->data(), text->data() + text->size(), rule.recordNumber);
    if (parsed.ec != std::errc() || !seen.insert(rule.recordNumber).second) {
      *error = wanted.table + " has a bad or repeated record number " + *text;
      return false;
    }
    for (const int index : columns) {
      // An empty field reads as an empty value, as the lists show it.
      rule.values.push_back(index >= 0 && row[index] ? *row[index] : std::string());
    }
    rules->push_back(std::move(rule));
  }
  return true;
}

// The record number is kept: nothing refers to it from outside, but a user comparing the
// two files sees the same rows. The values fill our first columns in order; columns added
// later keep their defaults.
template <std::size_t N>
BoundStatement InsertStatement(const char* table, const std::array<const char*, N>& columns,
                               const TakenOverRule& rule) {
  std::string text = std::string("insert into ") + table + "(" + kRecordColumn;
  // Lists only as many columns as there are values, capped at N, so later columns are left out of
  // the statement.
  for (std::size_t i = 0; i < rule.values.size() && i < N; ++i) text += std::string(",") + columns[i];
  text += ") values (?1";
  // The record number binds as ?1, so value i binds as ?(i+2): two values give "insert into
  // T(<record>,c0,c1) values (?1,?2,?3)".
  BoundStatement statement{"", {static_cast<std::int64_t>(rule.recordNumber)}};
  for (std::size_t i = 0; i < rule.values.size() && i < N; ++i) {
    text += ",?" + std::to_string(i + 2);
    statement.values.emplace_back(rule.values[i]);
  }
  statement.text = text + ")";
  return statement;
}

// With no callback, every step goes ahead.
bool Proceed(const TakeOverOptions& options, std::string_view step) {
  return !options.proceed || options.proceed(step);
}

// A free name beside the Jet file that still ends in .mdb, so Access opens it as before.
fs::path AsideName(const fs::path& file) {
  std::error_code ec;
  const fs::path stem = file.parent_path() / file.stem();
  // Tries stem.jet4.mdb, then stem.jet4-2.mdb up to stem.jet4-999.mdb; for rules.db the first is
  // rules.jet4.mdb. A name whose check reports an error is skipped, and with no free name the
  // empty path is returned.
  for (int n = 1; n < 1000; ++n) {
    fs::path candidate = stem;
    candidate += Utf8Path(n == 1 ? ".jet4.mdb" : ".jet4-" + std::to_string(n) + ".mdb");
    if (!fs::exists(candidate, ec) && !ec) return candidate;
  }
  return {};
}

// Removes the file and its -journal companion, ignoring errors such as a file that is not there.
void RemoveQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  fs::path journal = file;
  journal += "-journal";
  fs::remove(journal, ec);
}

}  // namespace

bool ReadJetRules(const jet::JetDatabase& database, const JetRuleSource& source,
                  TakenOverRules* rules, std::string* error) {
  return ReadTable(database, source.popups, &rules->popups, error) &&
         ReadTable(database, source.processes, &rules->processes, error);
}

TakeOverResult TakeOverJetDatabase(const std::string& path, const TakeOverOptions& options) {
  TakeOverResult result;
  const fs::path file = Utf8Path(path);
  std::error_code ec;
  // A missing path or one that is not a regular file is not an error: the outcome stays kNotJet.
  if (!fs::is_regular_file(file, ec)) return result;

  std::ifstream in(file, std::ios::binary);
  if (!in) return result;
  // Every start passes here: read the signature only, the whole file only for a Jet one.
  std::vector<std::uint8_t> bytes(kSignatureBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // For a file shorter than kSignatureBytes, IsJetFile sees only the bytes actually read.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (!jet::IsJetFile(bytes)) return result;
  // The rest of the file is appended after the signature bytes already read.
  bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();

  // From here on, any return reports a Jet file that was not taken over.
  result.outcome = TakeOverOutcome::kFailed;
  TakenOverRules rules;
  {
    const auto database = jet::OpenJet(bytes, &result.error);
    if (!database || !ReadJetRules(*database, options.source, &rules, &result.error)) {
      return result;
    }
  }

  fs::path temporary = file;
  temporary += ".takeover.tmp";
  RemoveQuietly(temporary);  // left by a start that was cut short
  {
    if (!RuleDatabase::CreateDatabaseFile(PathToUtf8(temporary))) {
      result.error = "cannot create the new database";
      RemoveQuietly(temporary);
      return result;
    }
    RuleDatabase database;
    // `written` carries the first failure: once it is false, && skips the later Proceed calls and
    // the transaction.
    bool written = database.ConnectDatabase(PathToUtf8(temporary));
    std::vector<BoundStatement> inserts;
    for (const auto& rule : rules.popups) {
      written = written && Proceed(options, "insert");
      inserts.push_back(InsertStatement(kPopupTable, kPopupColumns, rule));
    }
    for (const auto& rule : rules.processes) {
      written = written && Proceed(options, "insert");
      inserts.push_back(InsertStatement(kProcessTable, kProcessColumns, rule));
    }
    // All inserts run in one transaction, so the new file gets the rules of both tables together
    // or the attempt fails.
    written = written && database.ExecuteTransaction(inserts);
    if (!written) result.error = "cannot write the rules into the new database";
    database.ConnectDatabase("");  // closes the file before it is renamed or removed
    if (!written) {
      RemoveQuietly(temporary);
      return result;
    }
  }

  // The Jet file moves only after the new file is complete and closed, so any earlier failure
  // leaves it at its name.
  const fs::path aside = AsideName(file);
  if (aside.empty() || !Proceed(options, "keep aside")) {
    result.error = "cannot find a name to keep the old database under";
    RemoveQuietly(temporary);
    return result;
  }
  fs::rename(file, aside, ec);
  if (ec) {
    result.error = "cannot rename the old database: " + ec.message();
    RemoveQuietly(temporary);
    return result;
  }
  // A declined step is turned into an error code, so it takes the same path as a failed rename.
  if (Proceed(options, "into place")) fs::rename(temporary, file, ec);
  else ec = std::make_error_code(std::errc::operation_canceled);
  if (ec) {
    result.error = "cannot put the new database in place: " + ec.message();
    std::error_code back;
    fs::rename(aside, file, back);  // the Jet file returns to its name
    RemoveQuietly(temporary);
    return result;
  }
  // The counts are of the rules read, which the transaction wrote in full.
  result.outcome = TakeOverOutcome::kTakenOver;
  result.popupRules = static_cast<int>(rules.popups.size());
  result.processRules = static_cast<int>(rules.processes.size());
  result.keptAs = PathToUtf8(aside);
  return result;
}

// Joins the two counts and the kept-aside path with the log texts in a fixed order.
std::string TakeOverLogLine(const TakeOverResult& result) {
  return text::kLogTakenOver + std::to_string(result.popupRules) + text::kLogTakenOverProcesses +
         std::to_string(result.processRules) + text::kLogTakenOverKeptAs + result.keptAs;
}

}  // namespace vantrel
