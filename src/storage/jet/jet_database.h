#pragma once
// A read-only Jet 4 (Access 2000-2003) reader: enough to take the rules over from a
// database an earlier version left behind. It keeps its own copy of the bytes and never
// writes; a damaged file gives an error, never a read outside the buffer.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet {

class JetFile;

struct JetColumn {
  std::string name;
  std::uint8_t type = 0;   // the stored kind (4 Long Integer, 10 Text, ...)
  bool supported = false;  // false: every value of this column is left as nullopt
};

struct JetTable {
  std::string name;
  std::vector<JetColumn> columns;
  // One entry per live row, one value per column: Long Integer (and Integer, Byte) in
  // decimal, Text and Memo as UTF-8, nullopt for NULL or an unsupported kind.
  std::vector<std::vector<std::optional<std::string>>> rows;

  // Index of the column with this name, or -1.
  int ColumnIndex(std::string_view column) const;
};

class JetDatabase {
 public:
  // Names of the user's tables, system and hidden tables left out.
  const std::vector<std::string>& TableNames() const { return m_table_names; }

  // Reads a whole table by name (exact match first, then ignoring ASCII case); system
  // tables can be read too. nullopt with a message when it is missing or damaged.
  std::optional<JetTable> ReadTable(std::string_view name, std::string* error = nullptr) const;

 private:
  friend std::optional<JetDatabase> OpenJet(std::span<const std::uint8_t>, std::string*);

  struct TableEntry {
    std::string name;
    std::uint32_t definition_page = 0;
  };

  std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
  std::shared_ptr<const JetFile> m_file;  // views into m_bytes
  std::vector<TableEntry> m_tables;
  std::vector<std::string> m_table_names;
};

// Checks the header and reads the catalogue; nullopt with a message for anything that is
// not a readable Jet 4 file (another version, a password, encoded pages, damage).
std::optional<JetDatabase> OpenJet(std::span<const std::uint8_t> bytes,
                                   std::string* error = nullptr);

// True when these first bytes (at least 0x15 of them) start a Jet 4 file.
bool IsJetFile(std::span<const std::uint8_t> first_bytes);

}  // namespace vantrel::jet
