// libFuzzer target: a sequence of adds, changes and deletes of both rule kinds, with any
// values, on a real database file. A model in memory says what the tables must hold;
// after every step the schema is whole and the rows read back byte for byte as the
// model has them. A statement fails exactly when a value cannot be stored (over 255
// characters, or a NUL byte, which ends the statement text inside its literal) or no
// record is named, and then nothing changes.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "storage/rule_database.h"
#include "storage/statements.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

const std::vector<std::string> kPopupColumns = {"编号序列", "窗口标题", "窗口类名",
                                                "窗口大小", "拦截方式", "弹窗来源"};
const std::vector<std::string> kProcessColumns = {"编号序列", "主程序名", "进程名称", "规则文本",
                                                  "文件路径"};

// Pieces that have broken quoting in SQL front ends before.
const char* const kHostile[] = {
    "'",    "''",   "\"",   "--",   ";",    "\\",   "\\'",  "/*",   "*/",   "`",    "[",
    "]",    "%",    "_",    "\n",   "\r\n", "\t",   " ",    "汉",   "：",   "*",    "\xff",
    "\xfe", "\xc0", "\x80", "\xc3\x28", "\xe6\xb1", "\xf0\x9f\x98\x80", "\xed\xa0\x80",
    "'); drop table 弹窗拦截; --",  "' or '1'='1",  "\x00",
};

// Characters as the engine's length() counts them in a UTF-8 database: a byte from 0xC0
// up swallows every continuation byte after it; any other byte counts one.
std::size_t EngineLength(const std::string& value) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i++]);
    if (c >= 0xC0) {
      while (i < value.size() && (static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) ++i;
    }
    ++count;
  }
  return count;
}

// A NUL byte ends the statement text inside its literal, so the statement cannot run.
bool HasNul(const std::string& value) { return value.find('\0') != std::string::npos; }

bool Storable(const std::string& value) { return !HasNul(value) && EngineLength(value) <= 255; }

std::string Value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return in.ConsumeRandomLengthString(10000);
    case 1: {  // long values without needing long inputs
      const std::string unit = in.ConsumeRandomLengthString(8);
      if (unit.empty()) return unit;
      const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 10000 / unit.size());
      std::string value;
      for (std::size_t i = 0; i < count; ++i) value += unit;
      return value;
    }
    case 2: {
      std::string value;
      const int pieces = in.ConsumeIntegralInRange<int>(1, 6);
      for (int i = 0; i < pieces; ++i) {
        const std::string piece =
            kHostile[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kHostile) - 1)];
        value += piece.empty() ? std::string(1, '\0') : piece;
        value += in.ConsumeRandomLengthString(4);
      }
      return value;
    }
    default:
      return {};
  }
}

PopupRule PopupValues(FuzzedDataProvider& in) {
  return {Value(in), Value(in), Value(in), Value(in), Value(in)};
}
ProcessRule ProcessValues(FuzzedDataProvider& in) { return {Value(in), Value(in), Value(in), Value(in)}; }

std::vector<std::string> Fields(const PopupRule& r) {
  return {r.title, r.className, r.sizeText, r.action, r.sourcePath};
}
std::vector<std::string> Fields(const ProcessRule& r) { return {r.title, r.processName, r.ruleText, r.path}; }

bool AllStorable(const std::vector<std::string>& fields) {
  for (const auto& field : fields) {
    if (!Storable(field)) return false;
  }
  return true;
}

bool AnyNul(const std::vector<std::string>& fields) {
  for (const auto& field : fields) {
    if (HasNul(field)) return true;
  }
  return false;
}

// One table's expected rows by record number, and the number the next add gets.
struct TableModel {
  std::map<long long, std::vector<std::string>> rows;
  long long nextNumber = 1;  // autoincrement: numbers are never reused
};

// The record a change or delete names: an existing one, one that does not exist, or none.
std::string RecordNumber(FuzzedDataProvider& in, const TableModel& table) {
  const int kind = in.ConsumeIntegralInRange<int>(0, 3);
  if (kind == 3) return "";
  if (kind == 2 || table.rows.empty()) return std::to_string(table.nextNumber + kind);
  auto row = table.rows.begin();
  std::advance(row, in.ConsumeIntegralInRange<std::size_t>(0, table.rows.size() - 1));
  return std::to_string(row->first);
}

void CheckSchema(RuleDatabase& db, const char* table, const std::vector<std::string>& columns) {
  const auto rows = db.Select(std::string("select name from pragma_table_info('") + table + "')");
  FUZZ_CHECK(rows.has_value());
  FUZZ_CHECK(rows->size() == columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) FUZZ_CHECK((*rows)[i].Get("name") == columns[i]);
}

void CheckRows(RuleDatabase& db, const char* select, const std::vector<std::string>& columns,
               const TableModel& model) {
  const auto rows = db.Select(select);
  FUZZ_CHECK(rows.has_value());
  FUZZ_CHECK(rows->size() == model.rows.size());
  auto expected = model.rows.begin();
  for (const Record& row : *rows) {
    FUZZ_CHECK(row.names == columns);
    FUZZ_CHECK(row.Get("编号序列") == std::to_string(expected->first));
    for (std::size_t i = 0; i < expected->second.size(); ++i) {
      FUZZ_CHECK(row.values[i + 1] == expected->second[i]);
    }
    ++expected;
  }
}

void CheckAll(RuleDatabase& db, const TableModel& popups, const TableModel& processes) {
  CheckSchema(db, "弹窗拦截", kPopupColumns);
  CheckSchema(db, "进程列表", kProcessColumns);
  CheckRows(db, kSelectPopupRules, kPopupColumns, popups);
  CheckRows(db, kSelectProcessRules, kProcessColumns, processes);
}

// Runs the statement and checks it ran or failed as expected; on a surprise the values
// are shown, which a crash input alone makes hard to read.
void Run(RuleDatabase& db, const std::string& statement, bool expected,
         const std::vector<std::string>& fields) {
  if (db.ExecuteStatement(statement) == expected) return;
  std::fprintf(stderr, "statement %s unexpectedly\n", expected ? "failed" : "ran");
  for (const auto& field : fields) {
    std::fprintf(stderr, "value of %zu bytes, %zu characters:", field.size(), EngineLength(field));
    for (const unsigned char c : field.substr(0, 48)) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

void Add(RuleDatabase& db, TableModel& model, const std::string& statement,
         const std::vector<std::string>& fields) {
  const bool expected = AllStorable(fields);
  Run(db, statement, expected, fields);
  if (expected) model.rows[model.nextNumber++] = fields;
}

void Change(RuleDatabase& db, TableModel& model, const std::string& statement,
            const std::string& number, const std::vector<std::string>& fields) {
  if (number.empty()) return Run(db, statement, false, fields);
  // A change of no existing record touches no row, so no length is ever checked.
  const auto row = model.rows.find(std::stoll(number));
  const bool expected = row == model.rows.end() ? !AnyNul(fields) : AllStorable(fields);
  Run(db, statement, expected, fields);
  if (expected && row != model.rows.end()) row->second = fields;
}

void Delete(RuleDatabase& db, TableModel& model, const std::string& statement, const std::string& number) {
  const bool expected = !number.empty();
  Run(db, statement, expected, {});
  if (expected) model.rows.erase(std::stoll(number));
}

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ec;
  fs::remove_all(Folder(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // tmpfs when there is one: every statement syncs the file.
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "vantrel_rule_fuzz_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  Folder() = pattern;
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (Folder() / "Orvane数据库.mdb").string();
  std::error_code ec;
  fs::remove(path, ec);
  FUZZ_CHECK(RuleDatabase::CreateDatabaseFile(path));
  RuleDatabase db;
  FUZZ_CHECK(db.ConnectDatabase(path));

  FuzzedDataProvider in(data, size);
  TableModel popups;
  TableModel processes;
  for (int step = 0; step < 24 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
      case 0: {
        const PopupRule rule = PopupValues(in);
        Add(db, popups, AddPopupRuleStatement(rule), Fields(rule));
        break;
      }
      case 1: {
        const ProcessRule rule = ProcessValues(in);
        Add(db, processes, AddProcessRuleStatement(rule), Fields(rule));
        break;
      }
      case 2: {
        const std::string number = RecordNumber(in, popups);
        const PopupRule rule = PopupValues(in);
        Change(db, popups, ChangePopupRuleStatement(rule, number), number, Fields(rule));
        break;
      }
      case 3: {
        const std::string number = RecordNumber(in, processes);
        const ProcessRule rule = ProcessValues(in);
        Change(db, processes, ChangeProcessRuleStatement(rule, number), number, Fields(rule));
        break;
      }
      case 4: {
        const std::string number = RecordNumber(in, popups);
        Delete(db, popups, DeletePopupRuleStatement(number), number);
        break;
      }
      case 5: {
        const std::string number = RecordNumber(in, processes);
        Delete(db, processes, DeleteProcessRuleStatement(number), number);
        break;
      }
      default:  // what a restart reads
        FUZZ_CHECK(db.ConnectDatabase(path));
        break;
    }
    CheckAll(db, popups, processes);
  }
  return 0;
}
