// libFuzzer target: a sequence of adds, changes and deletes of both rule kinds, with any
// values, on a real database file. A model in memory says what the tables must hold;
// after every step the schema is whole and the rows read back byte for byte as the
// model has them. A statement fails exactly when a value cannot be stored (over 255
// characters, or over the child paths' own limit in their column, or a NUL byte, which
// ends the statement text inside its literal) or no record is named, and then nothing
// changes.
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
#include "storage/child_paths.h"
#include "storage/rule_database.h"
#include "storage/rule_store.h"
#include "storage/rule_values.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

const std::vector<std::string> kPopupTableColumns = {"编号序列", "窗口标题", "窗口类名", "窗口大小", "拦截方式",
                                                     "弹窗来源", "匹配方式", "限定来源", "命中次数", "最近命中", "启用"};
const std::vector<std::string> kProcessTableColumns = {"编号序列", "主程序名", "进程名称", "规则文本",
                                                       "文件路径", "子进程路径", "命中次数", "最近命中", "启用"};
// 子进程路径: the one column with a limit of its own.
constexpr std::size_t kChildPathsField = 4;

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

// A value with a NUL byte is refused before it is bound: the engine's length() stops at it.
bool HasNul(const std::string& value) { return value.find('\0') != std::string::npos; }

bool Storable(const std::string& value, std::size_t limit) { return !HasNul(value) && EngineLength(value) <= limit; }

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

// A rule read from fuzzed values, as any way in reads them.
PopupRule FuzzedPopup(FuzzedDataProvider& in, RecordId record = 0) {
  return PopupRuleFromValues({Value(in), Value(in), Value(in), Value(in), Value(in)}, record);
}
ProcessRule FuzzedProcess(FuzzedDataProvider& in, RecordId record = 0) {
  return ProcessRuleFromValues({Value(in), Value(in), Value(in), Value(in), Value(in)}, record);
}

// The values the table must hold for the rule, each with its column's limit.
struct Fields {
  std::vector<std::string> values;
  std::vector<std::size_t> limits;
};
Fields FieldsOf(const PopupRule& r) {
  const PopupValues v = ValuesOf(r);
  return {{v.begin(), v.end()}, std::vector<std::size_t>(v.size(), 255)};
}
Fields FieldsOf(const ProcessRule& r) {
  const ProcessValues v = ValuesOf(r);
  Fields fields{{v.begin(), v.end()}, std::vector<std::size_t>(v.size(), 255)};
  fields.limits[kChildPathsField] = kMaxChildPathsCharacters;
  return fields;
}

bool AllStorable(const Fields& fields) {
  for (std::size_t i = 0; i < fields.values.size(); ++i) {
    if (!Storable(fields.values[i], fields.limits[i])) return false;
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

// The record a change or delete names: an existing one, one that does not exist, or none
// (0, as for a rule read from no row).
RecordId RecordNumber(FuzzedDataProvider& in, const TableModel& table) {
  const int kind = in.ConsumeIntegralInRange<int>(0, 3);
  if (kind == 3) return 0;
  if (kind == 2 || table.rows.empty()) return table.nextNumber + kind;
  auto row = table.rows.begin();
  std::advance(row, in.ConsumeIntegralInRange<std::size_t>(0, table.rows.size() - 1));
  return row->first;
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
    // No add, change or delete ever writes a rule's hits: every row keeps none.
    FUZZ_CHECK(row.Get("命中次数") == "0");
    FUZZ_CHECK(row.Get("最近命中").empty());
    // Nor its switch: every row stays on.
    FUZZ_CHECK(row.Get("启用") == "1");
    ++expected;
  }
}

void CheckAll(RuleDatabase& db, const TableModel& popups, const TableModel& processes) {
  CheckSchema(db, "弹窗拦截", kPopupTableColumns);
  CheckSchema(db, "进程列表", kProcessTableColumns);
  CheckRows(db, "select * from 弹窗拦截", kPopupTableColumns, popups);
  CheckRows(db, "select * from 进程列表", kProcessTableColumns, processes);
}

// Checks the store's call ran or failed as expected; on a surprise the values are shown,
// which a crash input alone makes hard to read.
void Run(bool ran, bool expected, const std::vector<std::string>& fields) {
  if (ran == expected) return;
  std::fprintf(stderr, "statement %s unexpectedly\n", expected ? "failed" : "ran");
  for (const auto& field : fields) {
    std::fprintf(stderr, "value of %zu bytes, %zu characters:", field.size(), EngineLength(field));
    for (const unsigned char c : field.substr(0, 48)) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

template <typename Rule>
void Add(RuleStore& store, TableModel& model, const Rule& rule) {
  const Fields fields = FieldsOf(rule);
  const bool expected = AllStorable(fields);
  Run(store.Add(rule), expected, fields.values);
  if (expected) model.rows[model.nextNumber++] = fields.values;
}

template <typename Rule>
void Change(RuleStore& store, TableModel& model, const Rule& rule) {
  const Fields fields = FieldsOf(rule);
  if (rule.record == 0) return Run(store.Change(rule), false, fields.values);
  // A change of no existing record touches no row, so no length is ever checked.
  const auto row = model.rows.find(rule.record);
  const bool expected = row == model.rows.end() ? !AnyNul(fields.values) : AllStorable(fields);
  Run(store.Change(rule), expected, fields.values);
  if (expected && row != model.rows.end()) row->second = fields.values;
}

void Delete(bool ran, TableModel& model, RecordId record) {
  const bool expected = record != 0;
  Run(ran, expected, {});
  if (expected) model.rows.erase(record);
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

  RuleStore store(db);
  FuzzedDataProvider in(data, size);
  TableModel popups;
  TableModel processes;
  for (int step = 0; step < 24 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
      case 0:
        Add(store, popups, FuzzedPopup(in));
        break;
      case 1:
        Add(store, processes, FuzzedProcess(in));
        break;
      case 2: {
        const RecordId record = RecordNumber(in, popups);
        Change(store, popups, FuzzedPopup(in, record));
        break;
      }
      case 3: {
        const RecordId record = RecordNumber(in, processes);
        Change(store, processes, FuzzedProcess(in, record));
        break;
      }
      case 4: {
        const RecordId record = RecordNumber(in, popups);
        Delete(store.DeletePopupRule(record), popups, record);
        break;
      }
      case 5: {
        const RecordId record = RecordNumber(in, processes);
        Delete(store.DeleteProcessRule(record), processes, record);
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
