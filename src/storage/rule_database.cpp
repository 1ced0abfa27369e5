#include "storage/rule_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "platform/utf8_path.h"
#include "storage/child_paths.h"
#include "storage/rule_tables.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

struct DatabaseCloser {
  // close_v2 so a connection is always released, even if some statement was left behind.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A second instance may read the file while the first is still writing it at start-up;
// waiting this long beats failing with "database is locked".
constexpr int kBusyTimeoutMs = 2000;

// Every text column holds at most 255 characters, and the table itself refuses more:
// SQLite's length() counts characters of a text value, not bytes. 子进程路径 holds a path for
// each child a rule text lists, so it has room for as many.
std::string TextColumnDefinition(const std::string& column) {
  const std::size_t limit = column == kChildPathsColumn ? kMaxChildPathsCharacters : 255;
  return column + " text default '' check (length(" + column + ") <= " + std::to_string(limit) + ")";
}

// 启用 is 1 or 0, and 1 in every row that was there before it.
std::string EnabledColumnDefinition() {
  return std::string(kEnabledColumn) + " integer not null default 1 check (" + kEnabledColumn + " in (0, 1))";
}

// 命中次数 counts from 0 and never goes below it; 最近命中 holds a time text.
std::string HitColumnDefinition(const std::string& column) {
  if (column == kHitCountColumn) return column + " integer not null default 0 check (" + column + " >= 0)";
  return TextColumnDefinition(column);
}

template <std::size_t N>
std::string TableSchema(const char* table, const std::array<const char*, N>& columns) {
  std::string schema = std::string("create table ") + table + "(" + kRecordColumn + " integer primary key autoincrement";
  for (const char* column : columns) schema += "," + TextColumnDefinition(column);
  for (const char* column : {kHitCountColumn, kLastHitColumn}) schema += "," + HitColumnDefinition(column);
  return schema + "," + EnabledColumnDefinition() + ");";
}

// The record of hidden windows; numbers as integers, texts bounded as the rules' are.
std::string HiddenTableSchema() {
  const auto number = [](const char* column) { return std::string(",") + column + " integer not null default 0"; };
  const auto text = [](const char* column, std::size_t limit) {
    return std::string(",") + column + " text not null default '' check (length(" + column +
           ") <= " + std::to_string(limit) + ")";
  };
  return std::string("create table if not exists ") + kHiddenTable + "(" + kRecordColumn + " integer primary key" +
         number(kHiddenWindowColumn) + number(kHiddenProcessColumn) + number(kHiddenCreationColumn) +
         text(kHiddenClassColumn, 255) + text(kHiddenTitleColumn, 255) +
         text(kHiddenProgramColumn, kHiddenProgramCharacters) + number(kHiddenRuleColumn) +
         number(kHiddenRestoredColumn) + ");";
}

std::string Schema() {
  return TableSchema(kPopupTable, kPopupColumns) + TableSchema(kProcessTable, kProcessColumns) + HiddenTableSchema();
}

bool IsSqlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// True when a "--" or "/*" comment starts outside every quoted literal or name. SQLite
// folds a comment that ends the text into the statement before it, so the tail check
// alone would let "… -- rest" through; no statement of ours has a comment.
bool HasComment(const std::string& text) {
  char closing = 0;  // the character that ends the quoted run we are in, if any
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (closing != 0) {
      if (c == closing) closing = 0;  // a doubled quote simply reopens on the next char
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      closing = c;
    } else if (c == '[') {
      closing = ']';
    } else if (i + 1 < text.size() &&
               ((c == '-' && text[i + 1] == '-') || (c == '/' && text[i + 1] == '*'))) {
      return true;
    }
  }
  return false;
}

// Prepares the first statement of `text` and refuses the whole text when anything but
// blanks follows it: a value that slipped out of its quotes must never get to run a
// statement of its own. A trailing ';' belongs to the first statement and is accepted.
StatementHandle PrepareSingle(sqlite3* db, const std::string& text) {
  if (db == nullptr || text.size() >= static_cast<std::size_t>(INT_MAX)) return nullptr;
  if (HasComment(text)) return nullptr;
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc =
      sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &raw, &tail);
  StatementHandle statement(raw);
  if (rc != SQLITE_OK || statement == nullptr) return nullptr;  // error, or only blanks
  const char* const end = text.data() + text.size();
  for (const char* p = tail; p != nullptr && p < end; ++p) {
    if (!IsSqlSpace(*p)) return nullptr;
  }
  return statement;
}

// Reading the schema is what tells a database from any other file: opening alone
// succeeds on anything, since SQLite reads the header only on first use.
bool ReadsAsDatabase(sqlite3* db) {
  StatementHandle statement = PrepareSingle(db, "select count(*) from sqlite_master");
  return statement != nullptr && sqlite3_step(statement.get()) == SQLITE_ROW;
}

// Both rule tables with every column the statements name. A file without them (a 0-byte
// file reads as an empty database; another program's database) would connect and then
// fail every save for ever, and its first write would change someone else's file.
bool HasRuleTables(sqlite3* db) {
  struct Table {
    const char* name;
    std::vector<std::string> columns;
  };
  Table tables[] = {{kPopupTable, {kRecordColumn}}, {kProcessTable, {kRecordColumn}}};
  tables[0].columns.insert(tables[0].columns.end(), kPopupColumns.begin(), kPopupColumns.begin() + kPopupBaseColumns);
  tables[1].columns.insert(tables[1].columns.end(), kProcessColumns.begin(),
                           kProcessColumns.begin() + kProcessBaseColumns);
  for (const Table& table : tables) {
    StatementHandle statement = PrepareSingle(db, "select name from pragma_table_info(?1)");
    if (statement == nullptr) return false;
    sqlite3_bind_text(statement.get(), 1, table.name, -1, SQLITE_STATIC);
    std::vector<std::string> found;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(statement.get(), 0);
      if (name != nullptr) found.emplace_back(reinterpret_cast<const char*>(name));
    }
    if (rc != SQLITE_DONE) return false;
    for (const std::string& column : table.columns)
      if (std::find(found.begin(), found.end(), column) == found.end()) return false;
  }
  return true;
}

bool BindValues(sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
  if (values.size() != static_cast<std::size_t>(sqlite3_bind_parameter_count(statement))) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    if (const auto* text = std::get_if<std::string>(&values[i])) {
      // The engine's length() stops at a NUL, so such a value would slip past the limits.
      if (text->size() >= static_cast<std::size_t>(INT_MAX) || text->find('\0') != std::string::npos) return false;
      rc = sqlite3_bind_text(statement, at, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_int64(statement, at, std::get<std::int64_t>(values[i]));
    }
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

bool HasColumn(sqlite3* db, const char* table, const char* column) {
  StatementHandle check = PrepareSingle(db, "select 1 from pragma_table_info(?1) where name = ?2");
  if (check == nullptr) return true;  // nothing to be learnt, nothing to be added
  sqlite3_bind_text(check.get(), 1, table, -1, SQLITE_STATIC);
  sqlite3_bind_text(check.get(), 2, column, -1, SQLITE_STATIC);
  return sqlite3_step(check.get()) == SQLITE_ROW;
}

void AddColumn(sqlite3* db, const char* table, const std::string& definition) {
  const std::string add = std::string("alter table ") + table + " add column " + definition;
  sqlite3_exec(db, add.c_str(), nullptr, nullptr, nullptr);
}

// The columns added after the first version, added to a file that lacks them: an earlier
// version's file keeps its rows and their meaning (the new columns' defaults: the exact
// match, no child limited to a path, no hits yet, every rule on). A file that cannot be written keeps
// working without them: its rules read them as empty.
void AddLaterColumns(sqlite3* db) {
  for (std::size_t i = kPopupBaseColumns; i < kPopupColumns.size(); ++i)
    if (!HasColumn(db, kPopupTable, kPopupColumns[i])) AddColumn(db, kPopupTable, TextColumnDefinition(kPopupColumns[i]));
  for (std::size_t i = kProcessBaseColumns; i < kProcessColumns.size(); ++i)
    if (!HasColumn(db, kProcessTable, kProcessColumns[i]))
      AddColumn(db, kProcessTable, TextColumnDefinition(kProcessColumns[i]));
  for (const char* table : {kPopupTable, kProcessTable})
    for (const char* column : {kHitCountColumn, kLastHitColumn})
      if (!HasColumn(db, table, column)) AddColumn(db, table, HitColumnDefinition(column));
  for (const char* table : {kPopupTable, kProcessTable})
    if (!HasColumn(db, table, kEnabledColumn)) AddColumn(db, table, EnabledColumnDefinition());
  // A table of its own, added beside the rules without touching them.
  sqlite3_exec(db, HiddenTableSchema().c_str(), nullptr, nullptr, nullptr);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (text == nullptr) return {};  // NULL reads as an empty value
  const int size = sqlite3_column_bytes(statement, column);
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::string TemporarySuffix() {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  const auto ticks =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  const unsigned long long mixed =
      (static_cast<unsigned long long>(device()) << 32) ^ ticks ^ (counter.fetch_add(1) * 0x9E3779B9ull);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, ".%016llx.tmp", mixed);
  return buffer;
}

bool WriteEmptyDatabase(const fs::path& file) {
  sqlite3* raw = nullptr;
  const std::string name = PathToUtf8(file);
  const int rc = sqlite3_open_v2(name.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  DatabaseHandle db(raw);  // SQLite hands out a handle even when the open fails
  if (rc != SQLITE_OK) return false;
  // A file already holding tables is not ours to reuse, however unlikely the name clash.
  StatementHandle count = PrepareSingle(db.get(), "select count(*) from sqlite_master");
  if (count == nullptr || sqlite3_step(count.get()) != SQLITE_ROW ||
      sqlite3_column_int(count.get(), 0) != 0) {
    return false;
  }
  count.reset();
  const std::string script = "begin;" + Schema() + "commit;";
  if (sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // The file must be complete and released before it is renamed into place.
  return sqlite3_close(db.release()) == SQLITE_OK;
}

}  // namespace

const std::string& Record::Get(const std::string& name) const {
  static const std::string kEmpty;
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (names[i] == name) return values[i];
  }
  return kEmpty;
}

RuleDatabase::~RuleDatabase() {
  if (m_db != nullptr) sqlite3_close_v2(m_db);
}

bool RuleDatabase::CreateDatabaseFile(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path target = Utf8Path(path);
  const fs::path folder = target.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec)) return false;

  // Built beside the target so the final rename stays on one volume and is atomic.
  fs::path temporary;
  for (int attempt = 0; attempt < 8 && temporary.empty(); ++attempt) {
    fs::path candidate = target;
    candidate += Utf8Path(TemporarySuffix());
    if (!fs::exists(candidate, ec) && !ec) temporary = candidate;
  }
  if (temporary.empty()) return false;

  bool written = WriteEmptyDatabase(temporary);
  if (written) {
    fs::rename(temporary, target, ec);
    written = !ec;
  }
  if (!written) {
    fs::path journal = temporary;
    journal += "-journal";
    fs::remove(temporary, ec);
    fs::remove(journal, ec);
  }
  return written;
}

bool RuleDatabase::ConnectDatabase(const std::string& path) {
  if (m_db != nullptr) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
  // SQLite would take "" as a private temporary database: only an existing file will do.
  if (path.empty()) return false;
  const fs::path file = Utf8Path(path);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;

  // SQLite is given the same spelling of the path that was just checked.
  const std::string name = PathToUtf8(file);
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  if (!ReadsAsDatabase(db.get()) || !HasRuleTables(db.get())) return false;
  AddLaterColumns(db.get());
  sqlite3_set_authorizer(db.get(), &RuleDatabase::Authorize, this);
  m_db = db.release();
  m_path = path;
  return true;
}

int RuleDatabase::Authorize(void* self, int action, const char*, const char*, const char*, const char*) {
  if (action != SQLITE_TRANSACTION && action != SQLITE_SAVEPOINT) return SQLITE_OK;
  return static_cast<RuleDatabase*>(self)->m_transactionControlAllowed ? SQLITE_OK : SQLITE_DENY;
}

bool RuleDatabase::FileStillThere() {
  // Where a file may be deleted while open (POSIX, and Wine when a Linux program deletes
  // it), the connection keeps writing to a file nobody will ever open again: a save would
  // report success and be gone at the next start. Failing it tells the user at once.
  std::error_code ec;
  if (m_db == nullptr) {
    m_lastFault = StatementFault::kNotConnected;
    return false;
  }
  if (!fs::is_regular_file(Utf8Path(m_path), ec)) {
    m_lastFault = StatementFault::kFileMissing;
    return false;
  }
  return true;
}

bool RuleDatabase::RunTransactionControl(const char* statement) {
  // Allowed through the step too: a statement may be prepared again when it first runs.
  m_transactionControlAllowed = true;
  StatementHandle prepared = PrepareSingle(m_db, statement);
  const bool done = prepared != nullptr && sqlite3_step(prepared.get()) == SQLITE_DONE;
  m_transactionControlAllowed = false;
  return done;
}

bool RuleDatabase::RunOne(const BoundStatement& statement) {
  StatementHandle prepared = PrepareSingle(m_db, statement.text);
  int rc = prepared == nullptr ? sqlite3_errcode(m_db) : SQLITE_ROW;
  // A statement whose values do not fit its parameters runs nothing.
  if (prepared != nullptr && !BindValues(prepared.get(), statement.values)) {
    prepared.reset();
    rc = SQLITE_ERROR;
  }
  if (prepared != nullptr) {
    while ((rc = sqlite3_step(prepared.get())) == SQLITE_ROW) {
    }
  }
  if (rc == SQLITE_DONE) {
    m_lastFault = StatementFault::kNone;
    return true;
  }
  // The only checks of the tables are the 255-character limits.
  const int extended = sqlite3_extended_errcode(m_db);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) m_lastFault = StatementFault::kLocked;
  else if (prepared != nullptr && extended == SQLITE_CONSTRAINT_CHECK) m_lastFault = StatementFault::kTooLong;
  else m_lastFault = StatementFault::kOther;
  return false;
}

bool RuleDatabase::Execute(const BoundStatement& statement) { return FileStillThere() && RunOne(statement); }

bool RuleDatabase::ExecuteWithoutWaiting(const BoundStatement& statement) {
  if (!FileStillThere()) return false;
  sqlite3_busy_timeout(m_db, 0);
  const bool done = RunOne(statement);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  return done;
}

bool RuleDatabase::Refuse() {
  if (FileStillThere()) m_lastFault = StatementFault::kOther;
  return false;
}

bool RuleDatabase::ExecuteTransaction(const std::vector<BoundStatement>& statements) {
  if (!FileStillThere()) return false;
  if (statements.empty()) return true;
  // Immediate: the write lock is taken (or waited for) before the first statement, so
  // another writer cannot make the transaction fail halfway.
  if (!RunTransactionControl("begin immediate")) {
    m_lastFault = sqlite3_errcode(m_db) == SQLITE_BUSY ? StatementFault::kLocked : StatementFault::kOther;
    return false;
  }
  bool done = true;
  for (const BoundStatement& statement : statements) {
    if (!RunOne(statement)) {
      done = false;
      break;
    }
  }
  if (done && !RunTransactionControl("commit")) {
    done = false;
    m_lastFault = sqlite3_errcode(m_db) == SQLITE_BUSY ? StatementFault::kLocked : StatementFault::kOther;
  }
  // Some errors (a full disk, an I/O error) end the transaction by themselves.
  if (!done && sqlite3_get_autocommit(m_db) == 0) RunTransactionControl("rollback");
  return done;
}

bool RuleDatabase::ExecuteTransactionWithoutWaiting(const std::vector<BoundStatement>& statements) {
  if (m_db == nullptr) return ExecuteTransaction(statements);
  sqlite3_busy_timeout(m_db, 0);
  const bool done = ExecuteTransaction(statements);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  return done;
}

std::optional<std::vector<Record>> RuleDatabase::Select(const std::string& statement) {
  StatementHandle prepared = PrepareSingle(m_db, statement);
  // A read goes through here only; anything that would write is refused outright.
  if (prepared == nullptr || !sqlite3_stmt_readonly(prepared.get())) return std::nullopt;

  const int columnCount = sqlite3_column_count(prepared.get());
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(columnCount));
  for (int i = 0; i < columnCount; ++i) {
    const char* name = sqlite3_column_name(prepared.get(), i);
    names.emplace_back(name != nullptr ? name : "");
  }

  std::vector<Record> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(prepared.get())) == SQLITE_ROW) {
    Record record;
    record.names = names;
    record.values.reserve(names.size());
    for (int i = 0; i < columnCount; ++i) record.values.push_back(ColumnText(prepared.get(), i));
    rows.push_back(std::move(record));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

}  // namespace vantrel
