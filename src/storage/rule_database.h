#pragma once
// The rule store: one SQLite file with the tables 弹窗拦截 and 进程列表, and beside them the
// record of hidden windows (隐藏窗口).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace vantrel {

// One row of a select: values by column name, as text ("" for NULL).
struct Record {
  std::vector<std::string> names;
  std::vector<std::string> values;
  // "" when the column is missing.
  const std::string& Get(const std::string& name) const;
};

// A statement with its values bound to ?1, ?2, … in order: a value never becomes part of
// the statement's text, whatever it holds.
using SqlValue = std::variant<std::string, std::int64_t>;
struct BoundStatement {
  std::string text;
  std::vector<SqlValue> values;
};

// Why the last statement failed, as far as a user can act on it.
enum class StatementFault {
  kNone,
  kNotConnected,  // no database was opened at start-up
  kFileMissing,   // the file was deleted or moved while the program ran
  kLocked,        // another program holds the file locked
  kTooLong,       // a value is longer than a column holds (255 characters)
  kOther,         // anything else: no record named, a value that cannot be stored
};

class RuleDatabase {
 public:
  RuleDatabase() = default;
  ~RuleDatabase();
  RuleDatabase(const RuleDatabase&) = delete;
  RuleDatabase& operator=(const RuleDatabase&) = delete;

  // Writes an empty database with both tables: built under a temporary name, then renamed
  // into place, so no half-written file is ever left at `path`.
  static bool CreateDatabaseFile(const std::string& path);

  // Opens an existing file only (never creates one); false, with the file left as it was,
  // on a file that is not a database or lacks either rule table or one of their columns.
  // An open connection is closed first.
  bool ConnectDatabase(const std::string& path);
  bool IsOpen() const { return m_db != nullptr; }

  // Runs exactly one statement; anything after it makes it fail. False on any error, and
  // when the connected file is no longer at its path. Transaction control (begin, commit,
  // rollback, savepoints) is refused here: a transaction left open would hold every later
  // save in limbo until the program ends.
  bool Execute(const BoundStatement& statement);
  // As Execute, but fails at once on a file another program holds locked instead of
  // waiting for it: for a write the program can do without (a hit count), made in the
  // middle of a monitor's pass, which must not stall the GUI thread.
  bool ExecuteWithoutWaiting(const BoundStatement& statement);
  // Fails as a statement that cannot run fails, after the same checks of the file: for a
  // command that names no record, which must still say when the file is gone.
  bool Refuse();
  // Why the last statement failed; kNone after a success.
  StatementFault LastFault() const { return m_lastFault; }

  // Runs the statements, each held to the rule of Execute, in one transaction: all of
  // them, or none when any fails. An empty list changes nothing and succeeds.
  bool ExecuteTransaction(const std::vector<BoundStatement>& statements);
  // As ExecuteTransaction, failing at once (kLocked) on a file another program holds
  // locked, as ExecuteWithoutWaiting does.
  bool ExecuteTransactionWithoutWaiting(const std::vector<BoundStatement>& statements);

  // Rows of a select in the order the engine returns them; nullopt when it fails.
  std::optional<std::vector<Record>> Select(const std::string& statement);

 private:
  static int Authorize(void* self, int action, const char*, const char*, const char*, const char*);
  bool FileStillThere();
  bool RunOne(const BoundStatement& statement);
  bool RunTransactionControl(const char* statement);

  sqlite3* m_db = nullptr;
  std::string m_path;
  StatementFault m_lastFault = StatementFault::kNone;
  bool m_transactionControlAllowed = false;  // true only while ExecuteTransaction runs its own
};

}  // namespace vantrel
