#include "storage/jet/jet_file.h"

#include <algorithm>
#include <cstring>

namespace vantrel::jet {
namespace {

constexpr std::uint8_t kSignature[] = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n', 'd', 'a',
                                       'r',  'd',  ' ',  'J',  'e', 't', ' ', 'D', 'B', 0x00};
constexpr std::size_t kVersionOffset = 0x14;
constexpr std::uint8_t kJet4 = 0x01;

constexpr std::size_t kHiddenHeaderStart = 0x18;
constexpr std::size_t kHiddenHeaderLength = 128;
constexpr std::uint8_t kHeaderKey[] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kPageKeyOffset = 0x3E;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kPasswordLength = 40;

constexpr std::uint16_t kRowDeleted = 0x8000;
constexpr std::uint16_t kRowMoved = 0x4000;
constexpr std::uint16_t kRowOffsetMask = 0x1FFF;
constexpr std::size_t kRowCountOffset = 12;
constexpr std::size_t kRowTableOffset = 14;
// A moved row that was moved again: more than a couple of hops only happens in a
// damaged file, and a loop must end.
constexpr int kMaxRowHops = 8;

void Rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
  std::uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  for (auto& byte : data) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    byte ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
  }
}

}  // namespace

std::uint8_t ByteView::U8(std::size_t offset) const {
  if (offset >= m_bytes.size()) throw JetError("read past the end of a record");
  return m_bytes[offset];
}

std::uint16_t ByteView::U16(std::size_t offset) const {
  if (offset > m_bytes.size() || m_bytes.size() - offset < 2) {
    throw JetError("read past the end of a record");
  }
  return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
}

std::uint32_t ByteView::U24(std::size_t offset) const {
  if (offset > m_bytes.size() || m_bytes.size() - offset < 3) {
    throw JetError("read past the end of a record");
  }
  return static_cast<std::uint32_t>(m_bytes[offset]) |
         (static_cast<std::uint32_t>(m_bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(m_bytes[offset + 2]) << 16);
}

std::uint32_t ByteView::U32(std::size_t offset) const {
  return U24(offset) | (static_cast<std::uint32_t>(U8(offset + 3)) << 24);
}

ByteView ByteView::Sub(std::size_t offset, std::size_t length) const {
  if (offset > m_bytes.size() || m_bytes.size() - offset < length) {
    throw JetError("a length or offset points past the end of a record");
  }
  return ByteView(m_bytes.subspan(offset, length));
}

bool IsJetFile(std::span<const std::uint8_t> first_bytes) {
  if (first_bytes.size() <= kVersionOffset) return false;
  if (!std::equal(std::begin(kSignature), std::end(kSignature), first_bytes.begin())) {
    return false;
  }
  return first_bytes[kVersionOffset] == kJet4;
}

std::vector<std::uint8_t> DecodedHeader(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> header(bytes.begin(),
                                   bytes.begin() + std::min(bytes.size(), kPageSize));
  if (header.size() < kHiddenHeaderStart + kHiddenHeaderLength) {
    throw JetError("the file is too short for a Jet header");
  }
  Rc4(kHeaderKey, std::span(header).subspan(kHiddenHeaderStart, kHiddenHeaderLength));
  return header;
}

bool HeaderHasPassword(std::span<const std::uint8_t> decoded_header) {
  if (decoded_header.size() < kPasswordOffset + kPasswordLength) return true;
  ByteView area(decoded_header.subspan(kPasswordOffset, kPasswordLength));
  const std::uint16_t mask = area.U16(0);
  for (std::size_t word = 0; word < kPasswordLength / 2; ++word) {
    const std::uint16_t expected = (word % 2 == 0) ? mask : 0;
    if (area.U16(word * 2) != expected) return true;
  }
  return false;
}

JetFile::JetFile(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {
  if (bytes.size() < sizeof(kSignature) ||
      !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) {
    throw JetError("not a Jet database (no signature)");
  }
  if (bytes.size() <= kVersionOffset || bytes[kVersionOffset] != kJet4) {
    throw JetError("not a Jet 4 database (version byte " +
                   std::to_string(bytes.size() > kVersionOffset ? bytes[kVersionOffset] : -1) +
                   ")");
  }
  if (bytes.size() < 3 * kPageSize) throw JetError("the file is too short for a Jet 4 database");
  const std::vector<std::uint8_t> header = DecodedHeader(bytes);
  if (ByteView(header).U32(kPageKeyOffset) != 0) {
    throw JetError("the database is encoded");
  }
  if (HeaderHasPassword(header)) throw JetError("the database has a password");
  // A partial last page is ignored rather than read.
  const std::size_t pages = bytes.size() / kPageSize;
  m_page_count = static_cast<std::uint32_t>(std::min<std::size_t>(pages, 0xFFFFFF + 1));
}

ByteView JetFile::Page(std::uint32_t number) const {
  if (number >= m_page_count) {
    throw JetError("page " + std::to_string(number) + " lies past the end of the file");
  }
  return ByteView(m_bytes.subspan(static_cast<std::size_t>(number) * kPageSize, kPageSize));
}

std::uint16_t JetFile::RowCount(std::uint32_t page) const {
  const ByteView bytes = Page(page);
  if (bytes.U8(0) != kDataPage) {
    throw JetError("page " + std::to_string(page) + " is not a data page");
  }
  const std::uint16_t count = bytes.U16(kRowCountOffset);
  if (kRowTableOffset + 2 * static_cast<std::size_t>(count) > kPageSize) {
    throw JetError("page " + std::to_string(page) + " claims too many rows");
  }
  return count;
}

ByteView JetFile::SlotBytes(std::uint32_t page, std::uint16_t row,
                            std::uint16_t* entry) const {
  const std::uint16_t count = RowCount(page);
  if (row >= count) {
    throw JetError("row " + std::to_string(row) + " of page " + std::to_string(page) +
                   " does not exist");
  }
  const ByteView bytes = Page(page);
  *entry = bytes.U16(kRowTableOffset + 2 * row);
  const std::size_t start = *entry & kRowOffsetMask;
  // Rows fill the page from its end: a row ends where the one before it starts.
  const std::size_t end =
      row == 0 ? kPageSize : (bytes.U16(kRowTableOffset + 2 * (row - 1)) & kRowOffsetMask);
  const std::size_t table_end = kRowTableOffset + 2 * static_cast<std::size_t>(count);
  if (start < table_end || end < start || end > kPageSize) {
    throw JetError("row " + std::to_string(row) + " of page " + std::to_string(page) +
                   " has bad bounds");
  }
  return bytes.Sub(start, end - start);
}

RowSlot JetFile::Row(std::uint32_t page, std::uint16_t row) const {
  std::uint16_t entry = 0;
  RowSlot slot;
  const std::uint16_t count = RowCount(page);
  if (row >= count) {
    throw JetError("row " + std::to_string(row) + " of page " + std::to_string(page) +
                   " does not exist");
  }
  entry = Page(page).U16(kRowTableOffset + 2 * row);
  slot.deleted = (entry & kRowDeleted) != 0;
  slot.moved = (entry & kRowMoved) != 0;
  // A deleted slot's bounds are not worth checking: nobody reads it.
  if (!slot.deleted) slot.bytes = SlotBytes(page, row, &entry);
  return slot;
}

ByteView JetFile::ResolveRow(RowPointer pointer) const {
  for (int hop = 0; hop < kMaxRowHops; ++hop) {
    std::uint16_t entry = 0;
    const ByteView row = SlotBytes(pointer.page, pointer.row, &entry);
    const bool deleted = (entry & kRowDeleted) != 0;
    const bool moved = (entry & kRowMoved) != 0;
    // A moved row's new home is marked deleted (so a page scan skips it) but not moved;
    // both marks together are a row deleted for good.
    if (deleted && moved) throw JetError("a moved row points at a deleted row");
    if (!moved) return row;
    pointer = RowPointer::FromStored(row.U32(0));
  }
  throw JetError("a moved row leads through too many pages");
}

}  // namespace vantrel::jet
