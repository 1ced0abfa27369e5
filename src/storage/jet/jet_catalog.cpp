#include "storage/jet/jet_catalog.h"

#include <algorithm>
#include <new>

#include "storage/jet/jet_database.h"
#include "storage/jet/jet_table.h"

namespace vantrel::jet {
namespace {

constexpr std::uint32_t kCatalogPage = 2;
constexpr int kTableObject = 1;
constexpr std::uint32_t kSystemObject = 0x80000000u;
constexpr std::uint32_t kHiddenObject = 0x00000002u;
constexpr std::uint32_t kPageNumberMask = 0x00FFFFFFu;

const ColumnDefinition* FindColumn(const TableDefinition& table, std::string_view name) {
  for (const auto& column : table.columns) {
    if (column.name == name) return &column;
  }
  return nullptr;
}

std::size_t ColumnAt(const TableDefinition& table, std::string_view name, ColumnType type) {
  const ColumnDefinition* column = FindColumn(table, name);
  if (column == nullptr || column->type != static_cast<std::uint8_t>(type)) {
    throw JetError("the catalogue lacks its column " + std::string(name));
  }
  return static_cast<std::size_t>(column - table.columns.data());
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

void SetError(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

}  // namespace

std::vector<CatalogEntry> ReadCatalog(const JetFile& file) {
  const TableDefinition catalog = ReadTableDefinition(file, kCatalogPage);
  const std::size_t id = ColumnAt(catalog, "Id", ColumnType::kLongInteger);
  const std::size_t name = ColumnAt(catalog, "Name", ColumnType::kText);
  const std::size_t type = ColumnAt(catalog, "Type", ColumnType::kInteger);
  const std::size_t flags = ColumnAt(catalog, "Flags", ColumnType::kLongInteger);
  std::vector<CatalogEntry> entries;
  for (const auto& row : ReadRows(file, catalog)) {
    if (!row[id] || !row[name] || !row[type]) continue;
    if ((std::stol(*row[type]) & 0x7FFF) != kTableObject) continue;
    const auto id_value = static_cast<std::uint32_t>(std::stoll(*row[id]));
    const auto flag_value = row[flags] ? static_cast<std::uint32_t>(std::stoll(*row[flags])) : 0u;
    CatalogEntry entry;
    entry.name = *row[name];
    entry.definition_page = id_value & kPageNumberMask;
    entry.user_table = (flag_value & (kSystemObject | kHiddenObject)) == 0 &&
                       !entry.name.starts_with("MSys");
    entries.push_back(std::move(entry));
  }
  return entries;
}

int JetTable::ColumnIndex(std::string_view column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == column) return static_cast<int>(i);
  }
  return -1;
}

std::optional<JetDatabase> OpenJet(std::span<const std::uint8_t> bytes, std::string* error) {
  try {
    JetDatabase database;
    database.m_bytes = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    database.m_file = std::make_shared<const JetFile>(*database.m_bytes);
    for (auto& entry : ReadCatalog(*database.m_file)) {
      if (entry.user_table) database.m_table_names.push_back(entry.name);
      database.m_tables.push_back({std::move(entry.name), entry.definition_page});
    }
    return database;
  } catch (const JetError& e) {
    SetError(error, e.what());
  } catch (const std::bad_alloc&) {
    SetError(error, "out of memory while reading the database");
  }
  return std::nullopt;
}

std::optional<JetTable> JetDatabase::ReadTable(std::string_view name, std::string* error) const {
  const TableEntry* found = nullptr;
  for (const auto& table : m_tables) {
    if (table.name == name) {
      found = &table;
      break;
    }
  }
  if (found == nullptr) {
    for (const auto& table : m_tables) {
      if (EqualsIgnoringAsciiCase(table.name, name)) {
        found = &table;
        break;
      }
    }
  }
  if (found == nullptr) {
    SetError(error, "no table named " + std::string(name));
    return std::nullopt;
  }
  try {
    const TableDefinition definition = ReadTableDefinition(*m_file, found->definition_page);
    JetTable table;
    table.name = found->name;
    for (const auto& column : definition.columns) {
      table.columns.push_back({column.name, column.type, IsSupportedType(column.type)});
    }
    table.rows = ReadRows(*m_file, definition);
    return table;
  } catch (const JetError& e) {
    SetError(error, "table " + found->name + ": " + e.what());
  } catch (const std::bad_alloc&) {
    SetError(error, "out of memory while reading table " + found->name);
  }
  return std::nullopt;
}

}  // namespace vantrel::jet
