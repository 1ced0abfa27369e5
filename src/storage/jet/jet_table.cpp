#include "storage/jet/jet_table.h"

#include <algorithm>
#include <set>

#include "storage/jet/jet_text.h"

namespace vantrel::jet {
namespace {

// Table definition layout (offsets from the start of its first page).
constexpr std::size_t kNextPageOffset = 4;
constexpr std::size_t kContinuationHeader = 8;
constexpr std::size_t kVariableColumnCountOffset = 43;
constexpr std::size_t kColumnCountOffset = 45;
constexpr std::size_t kRealIndexCountOffset = 51;
constexpr std::size_t kUsedPagesOffset = 55;
constexpr std::size_t kRealIndexesOffset = 63;
constexpr std::size_t kRealIndexSize = 12;
constexpr std::size_t kColumnSize = 25;
// Within one column entry.
constexpr std::size_t kColumnTypeAt = 0;
constexpr std::size_t kColumnNumberAt = 5;
constexpr std::size_t kVariableIndexAt = 7;
constexpr std::size_t kColumnFlagsAt = 15;
constexpr std::size_t kFixedOffsetAt = 21;
constexpr std::size_t kColumnLengthAt = 23;
constexpr std::uint8_t kFixedLengthFlag = 0x01;

constexpr std::size_t kDataPageOwnerOffset = 4;
constexpr std::uint8_t kInlineMap = 0;
constexpr std::uint8_t kReferenceMap = 1;
constexpr std::size_t kInlineMapBitsAt = 5;
constexpr std::size_t kBitmapPageHeader = 4;
constexpr std::size_t kPagesPerBitmapPage = (kPageSize - kBitmapPageHeader) * 8;

constexpr std::uint32_t kMemoInline = 0x80000000u;
constexpr std::uint32_t kMemoSingleRow = 0x40000000u;
constexpr std::uint32_t kMemoLengthMask = 0x3FFFFFFFu;
constexpr std::size_t kMemoHeaderSize = 12;

// Offsets computed from counts in the file are done in 64 bits, so a huge count cannot
// wrap around on a 32-bit build.
std::size_t CheckedOffset(std::uint64_t offset, const ByteView& bytes) {
  if (offset > bytes.size()) throw JetError("a table definition is shorter than it claims");
  return static_cast<std::size_t>(offset);
}

std::size_t FixedSize(const ColumnDefinition& column) {
  switch (static_cast<ColumnType>(column.type)) {
    case ColumnType::kByte: return 1;
    case ColumnType::kInteger: return 2;
    case ColumnType::kLongInteger: return 4;
    default: return column.length;
  }
}

std::string DecodeMemo(const JetFile& file, ByteView value) {
  const std::uint32_t stored = value.U32(0);
  const std::size_t length = stored & kMemoLengthMask;
  if (stored & kMemoInline) {
    return DecodeJetText(value.Sub(kMemoHeaderSize, length).span());
  }
  const RowPointer first = RowPointer::FromStored(value.U32(4));
  if (stored & kMemoSingleRow) {
    return DecodeJetText(file.ResolveRow(first).Sub(0, length).span());
  }
  // A chain of rows, each starting with the pointer to the next one.
  std::vector<std::uint8_t> bytes;
  std::set<std::uint32_t> seen;
  std::uint32_t next = value.U32(4);
  while (bytes.size() < length) {
    if (next == 0) throw JetError("a long value ends before its length");
    if (!seen.insert(next).second) throw JetError("a long value's pages form a loop");
    const ByteView row = file.ResolveRow(RowPointer::FromStored(next));
    next = row.U32(0);
    const ByteView chunk = row.Sub(4, row.size() - 4);
    const std::size_t take = std::min(chunk.size(), length - bytes.size());
    bytes.insert(bytes.end(), chunk.span().begin(), chunk.span().begin() + take);
  }
  return DecodeJetText(bytes);
}

void MarkPage(std::vector<bool>& used, std::uint64_t page) {
  if (page >= used.size()) throw JetError("a usage map names a page past the end of the file");
  used[static_cast<std::size_t>(page)] = true;
}

void MarkBits(std::vector<bool>& used, std::uint64_t first_page, ByteView bits) {
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const std::uint8_t byte = bits.U8(i);
    if (byte == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      if (byte & (1u << bit)) MarkPage(used, first_page + i * 8 + bit);
    }
  }
}

}  // namespace

bool IsSupportedType(std::uint8_t type) {
  switch (static_cast<ColumnType>(type)) {
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLongInteger:
    case ColumnType::kText:
    case ColumnType::kMemo:
      return true;
    default:
      return false;
  }
}

TableDefinition ReadTableDefinition(const JetFile& file, std::uint32_t page) {
  std::vector<std::uint8_t> bytes;
  std::vector<bool> seen(file.PageCount(), false);
  std::uint32_t current = page;
  while (current != 0) {
    const ByteView part = file.Page(current);
    if (seen[current]) throw JetError("a table definition's pages form a loop");
    seen[current] = true;
    if (part.U8(0) != kTableDefinitionPage) {
      throw JetError("page " + std::to_string(current) + " is not a table definition");
    }
    const auto span = part.span();
    bytes.insert(bytes.end(), span.begin() + (bytes.empty() ? 0 : kContinuationHeader),
                 span.end());
    current = part.U32(kNextPageOffset);
  }
  const ByteView tdef(bytes);

  TableDefinition table;
  table.page = page;
  table.variable_columns = tdef.U16(kVariableColumnCountOffset);
  const std::uint16_t column_count = tdef.U16(kColumnCountOffset);
  const std::uint32_t real_indexes = tdef.U32(kRealIndexCountOffset);
  table.used_pages = RowPointer::FromStored(tdef.U32(kUsedPagesOffset));

  std::size_t at = CheckedOffset(
      kRealIndexesOffset + std::uint64_t{kRealIndexSize} * real_indexes, tdef);
  const std::size_t names_at =
      CheckedOffset(at + std::uint64_t{kColumnSize} * column_count, tdef);
  table.columns.resize(column_count);
  for (auto& column : table.columns) {
    const ByteView entry = tdef.Sub(at, kColumnSize);
    column.type = entry.U8(kColumnTypeAt);
    column.number = entry.U16(kColumnNumberAt);
    column.variable_index = entry.U16(kVariableIndexAt);
    column.fixed = (entry.U8(kColumnFlagsAt) & kFixedLengthFlag) != 0;
    column.fixed_offset = entry.U16(kFixedOffsetAt);
    column.length = entry.U16(kColumnLengthAt);
    at += kColumnSize;
  }
  at = names_at;
  for (auto& column : table.columns) {
    const std::uint16_t length = tdef.U16(at);
    column.name = Utf16LeToUtf8(tdef.Sub(at + 2, length).span());
    at += 2 + std::size_t{length};
  }
  std::stable_sort(table.columns.begin(), table.columns.end(),
                   [](const ColumnDefinition& a, const ColumnDefinition& b) {
                     return a.number < b.number;
                   });
  return table;
}

std::vector<std::uint32_t> DataPages(const JetFile& file, const TableDefinition& table) {
  const ByteView map = file.ResolveRow(table.used_pages);
  std::vector<bool> used(file.PageCount(), false);
  const std::uint8_t kind = map.U8(0);
  if (kind == kInlineMap) {
    MarkBits(used, map.U32(1), map.Sub(kInlineMapBitsAt, map.size() - kInlineMapBitsAt));
  } else if (kind == kReferenceMap) {
    for (std::size_t at = 1; at + 4 <= map.size(); at += 4) {
      const std::uint32_t bitmap_page = map.U32(at);
      if (bitmap_page == 0) continue;
      const ByteView bitmap = file.Page(bitmap_page);
      if (bitmap.U8(0) != kUsageBitmapPage) throw JetError("a usage map page has the wrong type");
      MarkBits(used, std::uint64_t{kPagesPerBitmapPage} * ((at - 1) / 4),
               bitmap.Sub(kBitmapPageHeader, kPageSize - kBitmapPageHeader));
    }
  } else {
    throw JetError("unknown usage map type " + std::to_string(kind));
  }
  std::vector<std::uint32_t> pages;
  for (std::uint32_t page = 0; page < used.size(); ++page) {
    if (!used[page]) continue;
    const ByteView bytes = file.Page(page);
    // A map may still list a page the table gave back; only its own data pages count.
    if (bytes.U8(0) == kDataPage && bytes.U32(kDataPageOwnerOffset) == table.page) {
      pages.push_back(page);
    }
  }
  return pages;
}

std::vector<std::optional<std::string>> DecodeRow(const JetFile& file,
                                                  const TableDefinition& table, ByteView row) {
  const std::uint16_t stored_columns = row.U16(0);
  const std::size_t mask_length = (std::size_t{stored_columns} + 7) / 8;
  if (row.size() < 2 + mask_length) throw JetError("a row is shorter than its null mask");
  const std::size_t mask_at = row.size() - mask_length;

  std::vector<std::size_t> offsets;  // variable column bounds, one more than the count
  std::size_t fixed_end = mask_at;
  if (table.variable_columns > 0) {
    if (mask_at < 4) throw JetError("a row is too short for its variable columns");
    const std::size_t count = row.U16(mask_at - 2);
    const std::uint64_t table_bytes = 2 * (std::uint64_t{count} + 1);
    if (mask_at - 2 < 2 + table_bytes) throw JetError("a row's offset table does not fit");
    const std::size_t table_at = mask_at - 2 - static_cast<std::size_t>(table_bytes);
    offsets.resize(count + 1);
    for (std::size_t i = 0; i <= count; ++i) {
      offsets[i] = row.U16(mask_at - 2 - 2 * (i + 1));
      const std::size_t floor = i == 0 ? 2 : offsets[i - 1];
      if (offsets[i] < floor || offsets[i] > table_at) {
        throw JetError("a row's variable column offsets are out of order");
      }
    }
    fixed_end = offsets[0];
  }

  std::vector<std::optional<std::string>> values(table.columns.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const ColumnDefinition& column = table.columns[c];
    if (!IsSupportedType(column.type) || column.number >= stored_columns) continue;
    const bool present = (row.U8(mask_at + column.number / 8) >> (column.number % 8)) & 1;
    if (!present) continue;
    ByteView data;
    if (column.fixed) {
      const std::size_t start = 2 + std::size_t{column.fixed_offset};
      const std::size_t size = FixedSize(column);
      if (start + size > fixed_end) throw JetError("a fixed column lies outside its row");
      data = row.Sub(start, size);
    } else {
      if (std::size_t{column.variable_index} + 1 >= offsets.size()) continue;  // added after the row
      const std::size_t start = offsets[column.variable_index];
      data = row.Sub(start, offsets[column.variable_index + 1] - start);
    }
    switch (static_cast<ColumnType>(column.type)) {
      case ColumnType::kByte:
        values[c] = std::to_string(data.U8(0));
        break;
      case ColumnType::kInteger:
        values[c] = std::to_string(static_cast<std::int16_t>(data.U16(0)));
        break;
      case ColumnType::kLongInteger:
        values[c] = std::to_string(static_cast<std::int32_t>(data.U32(0)));
        break;
      case ColumnType::kText:
        values[c] = DecodeJetText(data.span());
        break;
      case ColumnType::kMemo:
        values[c] = DecodeMemo(file, data);
        break;
      default:
        break;
    }
  }
  return values;
}

std::vector<std::vector<std::optional<std::string>>> ReadRows(const JetFile& file,
                                                             const TableDefinition& table) {
  std::vector<std::vector<std::optional<std::string>>> rows;
  for (const std::uint32_t page : DataPages(file, table)) {
    const std::uint16_t count = file.RowCount(page);
    for (std::uint16_t slot_number = 0; slot_number < count; ++slot_number) {
      const RowSlot slot = file.Row(page, slot_number);
      if (slot.deleted) continue;
      const ByteView row =
          slot.moved ? file.ResolveRow(RowPointer::FromStored(slot.bytes.U32(0))) : slot.bytes;
      rows.push_back(DecodeRow(file, table, row));
    }
  }
  return rows;
}

}  // namespace vantrel::jet
