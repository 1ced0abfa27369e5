// The Jet 4 reader against real Access 2000-2003 files, with mdbtools' output
// (tests/native/data/jet4_expected, made by generate.sh there) as the reference, and
// against damaged copies of those files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/jet/jet_catalog.h"
#include "storage/jet/jet_database.h"
#include "storage/jet/jet_file.h"
#include "storage/jet/jet_table.h"
#include "storage/jet/jet_text.h"

namespace vantrel::jet {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The fixtures the repository carries. Files without a licence to redistribute stay out of
// it; VANTREL_EXTRA_JET_FIXTURES may name a folder holding them, and only then are their
// cases registered.
fs::path FixturesDir() { return fs::path(VANTREL_FIXTURES_DIR) / "jet4"; }
// From the source tree's absolute path: __FILE__ may be relative to the build folder (the
// compiler cache rewrites it), and the tests run from another folder.
fs::path ExpectedDir() { return fs::path(VANTREL_FIXTURES_DIR).parent_path() / "native" / "data" / "jet4_expected"; }

// The one fixture name that FixturePath looks up in the extra folder instead of the repository's;
// the match is on the exact string.
const char* const kExtraFixture = "DateTestDatabase";

// Gives an empty path when the variable is unset or set to nothing, which is what
// WithExtraFixtures tests for.
fs::path ExtraFixturesDir() {
  const char* dir = std::getenv("VANTREL_EXTRA_JET_FIXTURES");
  return dir && *dir ? fs::path(dir) : fs::path();
}

// Evaluated when the parameterised suites register their cases, before any test runs, so the
// variable has to be set when the test binary starts.
bool WithExtraFixtures() { return !ExtraFixturesDir().empty(); }

// Every fixture is "<name>.mdb"; only kExtraFixture comes from the extra folder, and that name is
// only used when the folder is named.
fs::path FixturePath(const std::string& name) {
  return (name == kExtraFixture ? ExtraFixturesDir() : FixturesDir()) / (name + ".mdb");
}

// A file that cannot be opened yields an empty vector rather than an error, so callers check for
// the file separately or notice the empty result.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads in binary mode, so the reference text reaches the parsers byte for byte, with whatever
// line endings the file holds.
std::string ReadText(const fs::path& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// A missing fixture fails the test that needs it.
Bytes Fixture(const std::string& name) {
  // The read still happens after the failure, so the test goes on with empty bytes and fails again
  // at OpenJet instead of crashing.
  const fs::path path = FixturePath(name);
  if (!fs::is_regular_file(path)) ADD_FAILURE() << "Jet 4 fixture missing: " << path;
  return ReadFile(path);
}

// One CSV field as mdb-export writes it: text kinds quoted (quotes doubled), numbers bare,
// NULL as a bare empty field.
struct Field {
  // The text of the field, with the surrounding quotes removed and doubled quotes undone.
  std::string text;
  // Distinguishes an empty quoted text from NULL: in `a,"",b` the middle field is an empty text,
  // while in `a,,b` it is NULL.
  bool quoted = false;
  bool IsNull() const { return !quoted && text.empty(); }
};
using CsvRow = std::vector<Field>;

// A small state machine over the whole text. Inside quotes, commas and newlines are field text.
// Outside quotes they end a field or a row. Example: `1,"x""y"\n` gives one row holding the bare
// field 1 and the quoted field x"y.
std::vector<CsvRow> ParseCsv(const std::string& csv) {
  std::vector<CsvRow> rows;
  CsvRow row;
  Field field;
  bool in_quotes = false;
  bool any = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (in_quotes) {
      // A doubled quote inside a quoted field stands for one quote; the second one is skipped.
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field.text += '"';
        ++i;
      } else if (c == '"') {
        // Anything after the closing quote up to the next comma is still appended to the same
        // field.
        in_quotes = false;
      } else {
        field.text += c;
      }
    } else if (c == '"') {
      in_quotes = true;
      field.quoted = true;
      // Marks the line as having content, so a final line holding only `""` still becomes a row.
      any = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field = Field{};
      // A trailing comma on a last line without newline still yields two fields, the second NULL.
      any = true;
    } else if (c == '\n') {
      row.push_back(std::move(field));
      rows.push_back(std::move(row));
      row = CsvRow{};
      field = Field{};
      // After a newline nothing is pending, so a file ending in "\n" gets no extra empty row.
      any = false;
    } else {
      field.text += c;
      any = true;
    }
  }
  // Flushes a last row that had no newline after it.
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Splits on '\n' and drops empty lines, so blank lines in a .tables file never become table names.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The reference writes only these kinds bare; every other supported kind (Text, Memo) is expected
// quoted.
bool IsNumberKind(std::uint8_t type) {
  return type == static_cast<std::uint8_t>(ColumnType::kByte) ||
         type == static_cast<std::uint8_t>(ColumnType::kInteger) ||
         type == static_cast<std::uint8_t>(ColumnType::kLongInteger);
}

// A row reduced to the supported columns, the oracle's NULL as nullopt.
using Values = std::vector<std::optional<std::string>>;

// ---------------------------------------------------------------------------------------
// Every table of every fixture against mdb-export.

struct TableCase {
  const char* file;
  const char* table;
  // False when the reader and the reference list the same rows in different orders; both sides are
  // then sorted before comparing.
  bool same_order_as_reference;
  // Counted from the reader's columns flagged supported; a mismatch means a kind was wrongly
  // accepted or rejected.
  int supported_columns;  // Long Integer, Integer, Byte, Text, Memo
};

// overflowTestV2003 has rows that were moved to other pages when they grew. The reader
// gives such a row at its own slot (where it was inserted: row3 between row2 and row4);
// mdbtools lists it where it now lives, after the rest of the page. Same rows, other order.
const TableCase kTableCases[] = {
    {"testUnicodeCompV2003", "Table", true, 2},
    {"testUnicodeCompV2003", "MSysObjects", true, 8},
    {"delTestV2003", "Table", true, 2},
    {"overflowTestV2003", "Table1", false, 9},
    {"fixedTextTestV2003", "users", true, 9},
};

// Appended by TableCases only when the extra fixture folder is named.
const TableCase kExtraTableCases[] = {
    {"DateTestDatabase", "DateTest", true, 3},
    {"DateTestDatabase", "MSysObjects", true, 8},
};

std::vector<TableCase> TableCases() {
  std::vector<TableCase> cases(std::begin(kTableCases), std::end(kTableCases));
  if (WithExtraFixtures()) cases.insert(cases.end(), std::begin(kExtraTableCases), std::end(kExtraTableCases));
  return cases;
}

class JetTableMatchesReference : public testing::TestWithParam<TableCase> {};

// Opens the fixture, reads the table, parses its reference CSV, then compares header names, value
// kinds and, column by column, every supported value of every row.
TEST_P(JetTableMatchesReference, SameRowsAndValues) {
  const TableCase& param = GetParam();
  const Bytes bytes = Fixture(param.file);
  std::string error;
  const auto database = OpenJet(bytes, &error);
  ASSERT_TRUE(database) << error;
  const auto table = database->ReadTable(param.table, &error);
  ASSERT_TRUE(table) << error;

  const auto csv = ParseCsv(
      ReadText(ExpectedDir() / (std::string(param.file) + "." + param.table + ".csv")));
  ASSERT_FALSE(csv.empty()) << "missing reference output for " << param.file;
  const CsvRow& header = csv.front();
  // The header lists every column, unsupported ones included; only the supported ones are gathered
  // into `compared`.
  ASSERT_EQ(header.size(), table->columns.size());
  std::vector<std::size_t> compared;
  for (std::size_t c = 0; c < header.size(); ++c) {
    EXPECT_EQ(header[c].text, table->columns[c].name);
    if (table->columns[c].supported) compared.push_back(c);
  }
  EXPECT_EQ(static_cast<int>(compared.size()), param.supported_columns);

  std::vector<Values> expected;
  for (std::size_t r = 1; r < csv.size(); ++r) {
    // Every reference row must have as many fields as the header, or the parse went wrong.
    ASSERT_EQ(csv[r].size(), header.size()) << "reference row " << r;
    Values values;
    for (const std::size_t c : compared) {
      const Field& field = csv[r][c];
      // A NULL in the reference must come back from the reader as nullopt, not as an empty string.
      if (field.IsNull()) {
        values.push_back(std::nullopt);
      } else {
        // Numbers come bare and texts quoted: a mismatch here means a wrong kind.
        EXPECT_EQ(field.quoted, !IsNumberKind(table->columns[c].type)) << header[c].text;
        values.push_back(field.text);
      }
    }
    expected.push_back(std::move(values));
  }
  std::vector<Values> actual;
  // Guards against a reader that returns only empty values, which could otherwise match a
  // reference full of NULLs.
  int non_null = 0;
  for (const auto& row : table->rows) {
    ASSERT_EQ(row.size(), table->columns.size());
    Values values;
    for (const std::size_t c : compared) {
      values.push_back(row[c]);
      non_null += row[c].has_value();
    }
    actual.push_back(std::move(values));
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_GT(non_null, 0);
  // Rows are compared as whole vectors; std::optional orders nullopt before any value, so both
  // sides sort the same way.
  if (!param.same_order_as_reference) {
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
  }
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t r = 0; r < actual.size(); ++r) {
    for (std::size_t v = 0; v < compared.size(); ++v) {
      EXPECT_EQ(actual[r][v], expected[r][v])
          << "row " << r << " column " << table->columns[compared[v]].name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetTableMatchesReference, testing::ValuesIn(TableCases()),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.file) + "_" + info.param.table;
                         });

// Checks the slot order that makes overflowTestV2003 unordered in kTableCases.
TEST(JetReader, MovedRowsAreReadAtTheirOwnSlot) {
  const auto database = OpenJet(Fixture("overflowTestV2003"));
  ASSERT_TRUE(database);
  const auto table = database->ReadTable("Table1");
  ASSERT_TRUE(table);
  // Each row's texts name the row: "row3col3" is in the third row inserted.
  std::vector<std::string> order;
  for (const auto& row : table->rows) {
    // The first non-null value in the row; its first four characters name the row, for example
    // "row3".
    const auto named = std::find_if(row.begin(), row.end(), [](const auto& v) { return v; });
    ASSERT_NE(named, row.end());
    order.push_back(named->value().substr(0, 4));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"row1", "row2", "row3", "row4", "row5", "row6",
                                             "row7"}));
}

// empty2003 has no table case; it appears here for the table-name and detection tests.
const char* const kFixtureFiles[] = {"testUnicodeCompV2003", "delTestV2003",
                                     "overflowTestV2003",    "fixedTextTestV2003",
                                     "empty2003"};

std::vector<const char*> FixtureFiles() {
  std::vector<const char*> files(std::begin(kFixtureFiles), std::end(kFixtureFiles));
  if (WithExtraFixtures()) files.push_back(kExtraFixture);
  return files;
}

// Only the repository's own files; the extra fixture may legitimately be absent.
TEST(JetFixtures, TheRepositoryCarriesEveryOne) {
  for (const char* file : kFixtureFiles) EXPECT_TRUE(fs::is_regular_file(FixturePath(file))) << file;
}

class JetTableNames : public testing::TestWithParam<const char*> {};

TEST_P(JetTableNames, SameUserTablesAsReference) {
  std::string error;
  const auto database = OpenJet(Fixture(GetParam()), &error);
  ASSERT_TRUE(database) << error;
  // Order matters: the list must equal the reference file's non-empty lines one for one.
  EXPECT_EQ(database->TableNames(),
            Lines(ReadText(ExpectedDir() / (std::string(GetParam()) + ".tables"))));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetTableNames, testing::ValuesIn(FixtureFiles()));

TEST(JetReader, EmptyDatabaseHasNoUserTablesButItsCatalogue) {
  std::string error;
  const auto database = OpenJet(Fixture("empty2003"), &error);
  ASSERT_TRUE(database) << error;
  EXPECT_TRUE(database->TableNames().empty());
  // An unknown table gives no result, and the error names the table asked for.
  EXPECT_FALSE(database->ReadTable("弹窗拦截", &error));
  EXPECT_NE(error.find("弹窗拦截"), std::string::npos);
  const auto catalogue = database->ReadTable("MSysObjects", &error);
  ASSERT_TRUE(catalogue) << error;
  EXPECT_GT(catalogue->rows.size(), 5u);
}

// "USERS" matches no table exactly, so the ASCII case-insensitive fallback finds "users", and the
// result carries the stored name.
TEST(JetReader, TableNamesIgnoreAsciiCaseWhenNothingMatchesExactly) {
  const auto database = OpenJet(Fixture("fixedTextTestV2003"));
  ASSERT_TRUE(database);
  const auto table = database->ReadTable("USERS");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->name, "users");
  EXPECT_EQ(table->ColumnIndex("i_user_id"), 0);
  // ColumnIndex gives -1 for a column that does not exist.
  EXPECT_EQ(table->ColumnIndex("nope"), -1);
}

// Needs the file with a date column, which only the extra fixtures hold.
class JetUnsupportedKinds : public testing::TestWithParam<const char*> {};
// Without extra fixtures the suite has no instances; this keeps gtest from reporting that as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JetUnsupportedKinds);

TEST_P(JetUnsupportedKinds, AreReportedAndLeftEmpty) {
  const auto database = OpenJet(Fixture(GetParam()));
  ASSERT_TRUE(database);
  const auto table = database->ReadTable("DateTest");
  ASSERT_TRUE(table);
  const int date = table->ColumnIndex("DateTimeCol");
  ASSERT_GE(date, 0);
  EXPECT_FALSE(table->columns[date].supported);
  EXPECT_EQ(table->columns[date].type, static_cast<std::uint8_t>(ColumnType::kDateTime));
  // The column is still listed, but every row holds nullopt for it.
  for (const auto& row : table->rows) EXPECT_FALSE(row[date].has_value());
}

// An empty list registers no instance at all.
INSTANTIATE_TEST_SUITE_P(ExtraFixtures, JetUnsupportedKinds,
                         testing::ValuesIn(WithExtraFixtures() ? std::vector<const char*>{kExtraFixture}
                                                               : std::vector<const char*>{}));

// ---------------------------------------------------------------------------------------
// Detection and text.

struct DetectCase {
  const char* name;
  Bytes bytes;
  bool jet4;
};

// Builds 24 bytes: four bytes, the 15-character signature, a NUL, then the version byte at offset
// 0x14 (4 + 15 + 1) and three zero bytes.
Bytes Header(std::uint8_t version) {
  Bytes bytes = {0x00, 0x01, 0x00, 0x00};
  for (const char c : std::string("Standard Jet DB")) bytes.push_back(static_cast<std::uint8_t>(c));
  bytes.push_back(0);
  bytes.insert(bytes.end(), {version, 0, 0, 0});
  return bytes;
}

TEST(JetReader, DetectionBySignature) {
  const Bytes jet4 = Header(1);
  Bytes ace = Header(1);
  // Replaces only the 15 signature characters (offsets 4 to 18) and keeps the version byte, so the
  // signature check alone must reject it.
  for (std::size_t i = 4; i < 19; ++i) ace[i] = static_cast<std::uint8_t>("Standard ACE DB"[i - 4]);
  // The "too short" case keeps the first 0x14 bytes, ending just before the version byte.
  const DetectCase cases[] = {
      {"jet4", Header(1), true},
      {"jet3", Header(0), false},
      {"access 2007", Header(2), false},
      {"ace signature", ace, false},
      {"too short for the version byte", Bytes(jet4.begin(), jet4.begin() + 0x14), false},
      {"empty", Bytes{}, false},
      {"sqlite", Bytes{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3',
                       0, 0x10, 0, 1, 1, 0, 0x40},
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsJetFile(c.bytes), c.jet4) << c.name;
}

TEST(JetReader, FixturesAreDetected) {
  for (const char* file : kFixtureFiles) {
    const Bytes bytes = Fixture(file);
    // Passes at most the first 64 bytes, so detection has to work from the header alone.
    EXPECT_TRUE(IsJetFile(std::span(bytes).first(std::min<std::size_t>(bytes.size(), 64))))
        << file;
  }
}

struct TextCase {
  const char* name;
  Bytes stored;
  std::string utf8;
};

TEST(JetText, CompressedAndPlainForms) {
  // Plain text is read as UTF-16 little-endian, with an unpaired surrogate becoming U+FFFD. After
  // the 0xFF 0xFE marker the cases expect one byte per character, with a zero byte switching to
  // two-byte units and back, as "compressed then two-byte run" shows.
  const TextCase cases[] = {
      {"plain ascii", {'a', 0, 'b', 0}, "ab"},
      {"plain cyrillic", {0x1C, 0x04, 0x38, 0x04, 0x40, 0x04}, "Мир"},
      {"plain surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
      {"unpaired surrogate", {0x3D, 0xD8, 'x', 0}, "\xEF\xBF\xBDx"},
      {"odd trailing byte dropped", {'a', 0, 'b'}, "a"},
      {"compressed latin-1", {0xFF, 0xFE, 'a', 0xE4, 'z'}, "a\xC3\xA4z"},
      {"compressed then two-byte run",
       {0xFF, 0xFE, 'x', 0x00, 0x1C, 0x04, 0x38, 0x04, 0x00, 'y'},
       "xМиy"},
      {"marker alone", {0xFF, 0xFE}, ""},
      {"half a character at the end", {0xFF, 0xFE, 0x00, 0x1C}, ""},
      {"empty", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeJetText(c.stored), c.utf8) << c.name;
}

// ---------------------------------------------------------------------------------------
// Damaged files: an error, never a crash or a read outside the buffer (run under ASan),
// never a change to the caller's bytes.

// Opens and reads every table; gives true when everything read, false with a message
// otherwise.
bool ReadEverything(const Bytes& bytes, std::string* error) {
  // The open's error goes into the caller's string, and each failing table overwrites it.
  const auto database = OpenJet(bytes, error);
  if (!database) {
    EXPECT_FALSE(error->empty());
    return false;
  }
  bool all = true;
  for (const auto& name : database->TableNames()) {
    if (!database->ReadTable(name, error)) {
      EXPECT_FALSE(error->empty()) << name;
      all = false;
    }
  }
  // The catalogue is read as well, since damage to it may not show through the user tables; its
  // failure is counted but its message is not checked.
  if (!database->ReadTable("MSysObjects", error)) all = false;
  return all;
}

std::uint32_t UserTablePage(const Bytes& bytes) {
  // Takes the definition page of the first catalogue entry marked as a user table; 0 when there is
  // none, which the callers treat as a fixture problem.
  const JetFile file(bytes);
  for (const auto& entry : ReadCatalog(file)) {
    if (entry.user_table) return entry.definition_page;
  }
  return 0;
}

// Writes little-endian. `at` throws on an offset past the end, so a damage case aimed outside the
// file cannot write out of bounds silently.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

struct DamageCase {
  const char* name;
  void (*damage)(Bytes& bytes, std::uint32_t table_page);
  // The catalogue must still be readable for OpenJet to succeed; cases that only break the table
  // definition expect it to open.
  bool open_fails;   // OpenJet itself must fail
  bool table_fails;  // reading the user table must fail
};

// Offsets in the table-definition cases are relative to the start of the user table's definition
// page, found before the damage is applied.
const DamageCase kDamageCases[] = {
    {"truncated to nothing", [](Bytes& b, std::uint32_t) { b.clear(); }, true, true},
    {"truncated inside the header", [](Bytes& b, std::uint32_t) { b.resize(100); }, true, true},
    {"truncated before the catalogue", [](Bytes& b, std::uint32_t) { b.resize(2 * kPageSize); },
     true, true},
    {"truncated inside the catalogue",
     [](Bytes& b, std::uint32_t) { b.resize(2 * kPageSize + 1000); }, true, true},
    {"truncated before the table definition",
     [](Bytes& b, std::uint32_t page) { b.resize(std::size_t{page} * kPageSize); }, false, true},
    {"version byte of Jet 3", [](Bytes& b, std::uint32_t) { b[0x14] = 0; }, true, true},
    {"broken signature", [](Bytes& b, std::uint32_t) { b[5] ^= 0x20; }, true, true},
    {"page key set (encoded pages)", [](Bytes& b, std::uint32_t) { b[0x3E] ^= 0x5A; }, true,
     true},
    {"password area changed", [](Bytes& b, std::uint32_t) { b[0x44] ^= 0x41; }, true, true},
    {"catalogue page zeroed",
     [](Bytes& b, std::uint32_t) { std::fill_n(b.begin() + 2 * kPageSize, kPageSize, 0); }, true,
     true},
    {"table definition zeroed",
     [](Bytes& b, std::uint32_t page) {
       std::fill_n(b.begin() + std::size_t{page} * kPageSize, kPageSize, 0);
     },
     false, true},
    {"table definition continues past the end",
     [](Bytes& b, std::uint32_t page) { Put32(b, std::size_t{page} * kPageSize + 4, 0x00FFFFF0); },
     false, true},
    {"table definition continues into itself",
     [](Bytes& b, std::uint32_t page) { Put32(b, std::size_t{page} * kPageSize + 4, page); },
     false, true},
    {"usage map on a page past the end",
     [](Bytes& b, std::uint32_t page) { Put32(b, std::size_t{page} * kPageSize + 55, 0xFFFFFF00); },
     false, true},
    {"column count far beyond the definition",
     [](Bytes& b, std::uint32_t page) {
       b[std::size_t{page} * kPageSize + 45] = 0xFF;
       b[std::size_t{page} * kPageSize + 46] = 0xFF;
     },
     false, true},
    {"index count far beyond the definition",
     [](Bytes& b, std::uint32_t page) { Put32(b, std::size_t{page} * kPageSize + 51, 0xFFFFFFFF); },
     false, true},
};

class JetDamage : public testing::TestWithParam<DamageCase> {};

// Each damage is tried on three fixtures. The snapshot is taken after the damage, so the final
// comparison only catches writes made by the reader.
TEST_P(JetDamage, GivesAnErrorAndLeavesTheBytesAlone) {
  const DamageCase& param = GetParam();
  for (const char* file : {"testUnicodeCompV2003", "fixedTextTestV2003", "overflowTestV2003"}) {
    Bytes bytes = Fixture(file);
    const std::uint32_t table_page = UserTablePage(bytes);
    ASSERT_NE(table_page, 0u) << file;
    param.damage(bytes, table_page);
    // The copy is compared at the end to prove that OpenJet and ReadTable did not alter the buffer
    // they were given.
    const Bytes before = bytes;
    std::string error;
    const auto database = OpenJet(bytes, &error);
    EXPECT_EQ(!database, param.open_fails) << file << ": " << error;
    if (database) {
      // Each of these fixtures must list exactly one user table once open.
      ASSERT_EQ(database->TableNames().size(), 1u) << file;
      // Cleared so that text left from OpenJet cannot satisfy the error check for the table read.
      error.clear();
      const auto table = database->ReadTable(database->TableNames().front(), &error);
      EXPECT_EQ(!table, param.table_fails) << file;
      if (!table) {
        EXPECT_FALSE(error.empty()) << file;
      }
    } else {
      EXPECT_FALSE(error.empty()) << file;
    }
    EXPECT_EQ(bytes, before) << file;
  }
}

// Turns each case name into a valid test name by replacing every non-alphanumeric character with
// '_': "broken signature" becomes "broken_signature".
INSTANTIATE_TEST_SUITE_P(Cases, JetDamage, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// One run per whole page; a trailing partial page is never zeroed.
TEST(JetDamageSweep, EveryPageZeroedInTurn) {
  const Bytes original = Fixture("overflowTestV2003");
  int failures = 0;
  for (std::size_t page = 0; page < original.size() / kPageSize; ++page) {
    Bytes bytes = original;
    std::fill_n(bytes.begin() + page * kPageSize, kPageSize, 0);
    std::string error;
    if (!ReadEverything(bytes, &error)) ++failures;
  }
  // Pages the tables use must be missed; zeroing the header page alone fails every time.
  EXPECT_GT(failures, 3);
}

TEST(JetDamageSweep, EveryLengthAtPageBoundaries) {
  const Bytes original = Fixture("testUnicodeCompV2003");
  int failures = 0;
  // Cuts at every half page starting at 0; the full, undamaged length is never tried.
  for (std::size_t length = 0; length < original.size(); length += kPageSize / 2) {
    const Bytes bytes(original.begin(), original.begin() + length);
    std::string error;
    if (!ReadEverything(bytes, &error)) ++failures;
  }
  EXPECT_GT(failures, 6);
}

struct RandomRegion {
  const char* name;
  std::size_t (*start)(const Bytes& bytes);
  std::size_t length;
};

// Where the user table's usage map row lies in the file.
std::size_t UsageMapOffset(const Bytes& bytes) {
  const JetFile file(bytes);
  const TableDefinition table = ReadTableDefinition(file, UserTablePage(bytes));
  return static_cast<std::size_t>(file.ResolveRow(table.used_pages).span().data() - bytes.data());
}

TEST(JetDamageSweep, RandomBytesInHeaderAndDefinitions) {
  const RandomRegion regions[] = {
      {"header", [](const Bytes&) -> std::size_t { return 0; }, 0x100},
      {"catalogue definition", [](const Bytes&) { return 2 * kPageSize; }, 0x600},
      {"table definition",
       [](const Bytes& b) { return std::size_t{UserTablePage(b)} * kPageSize; }, 0x300},
      {"usage map", UsageMapOffset, 64},
  };
  // A fixed seed makes every run damage the same bytes, so a failure can be reproduced.
  std::mt19937 random(20240607);
  std::vector<const char*> files = {"testUnicodeCompV2003", "overflowTestV2003"};
  if (WithExtraFixtures()) files.push_back(kExtraFixture);
  for (const char* file : files) {
    const Bytes original = Fixture(file);
    for (const auto& region : regions) {
      const std::size_t start = region.start(original);
      int failures = 0;
      for (int round = 0; round < 150; ++round) {
        Bytes bytes = original;
        // Between one and eight bytes are changed per round.
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
          // Offsets stay within [start, start + length), so each region has to fit inside the
          // file.
          bytes[start + random() % region.length] = static_cast<std::uint8_t>(random());
        }
        const Bytes before = bytes;
        std::string error;
        if (!ReadEverything(bytes, &error)) ++failures;
        // ASSERT ends the whole test at the first round where the reader changed the buffer.
        ASSERT_EQ(bytes, before);
      }
      // Some rounds must hit something that matters, or the sweep tested nothing.
      EXPECT_GT(failures, 0) << file << " " << region.name;
    }
  }
}

}  // namespace
}  // namespace vantrel::jet
