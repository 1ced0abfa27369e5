#pragma once
// Table definitions, the usage maps that list a table's data pages, and rows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/jet/jet_file.h"

namespace vantrel::jet {

// Column kinds as stored in a table definition.
enum class ColumnType : std::uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLongInteger = 0x04,
  kCurrency = 0x05,
  kSingle = 0x06,
  kDouble = 0x07,
  kDateTime = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
  kGuid = 0x0F,
  kNumeric = 0x10,
};

struct ColumnDefinition {
  std::string name;
  std::uint8_t type = 0;
  std::uint16_t number = 0;        // bit in the null mask
  std::uint16_t variable_index = 0;
  std::uint16_t fixed_offset = 0;  // from the start of the fixed part
  std::uint16_t length = 0;
  bool fixed = false;
};

struct TableDefinition {
  std::uint32_t page = 0;
  std::uint16_t variable_columns = 0;
  std::vector<ColumnDefinition> columns;  // in column-number order
  RowPointer used_pages;
};

// Reads the definition that starts on `page`, following its continuation pages.
TableDefinition ReadTableDefinition(const JetFile& file, std::uint32_t page);

// The table's data pages in ascending order, from its usage map; pages that are not data
// pages of this table are left out.
std::vector<std::uint32_t> DataPages(const JetFile& file, const TableDefinition& table);

// True for the kinds whose values ReadRows gives as text.
bool IsSupportedType(std::uint8_t type);

// Every live row in page order, values as text: whole numbers in decimal, Text and Memo
// as UTF-8; nullopt for NULL and for kinds that are not supported.
std::vector<std::vector<std::optional<std::string>>> ReadRows(const JetFile& file,
                                                             const TableDefinition& table);

// Same as ReadRows, one row given as its bytes.
std::vector<std::optional<std::string>> DecodeRow(const JetFile& file,
                                                  const TableDefinition& table, ByteView row);

}  // namespace vantrel::jet
