#pragma once
// Pages and header of a Jet 4 database held in memory. Read-only: the bytes are never
// changed. Every read is bounds-checked and a bad offset throws JetError, which the
// public entry points turn into an error message.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel::jet {

inline constexpr std::size_t kPageSize = 4096;

class JetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bounds-checked little-endian reads over a byte range.
class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::size_t size() const { return m_bytes.size(); }
  std::span<const std::uint8_t> span() const { return m_bytes; }

  std::uint8_t U8(std::size_t offset) const;
  std::uint16_t U16(std::size_t offset) const;
  std::uint32_t U24(std::size_t offset) const;
  std::uint32_t U32(std::size_t offset) const;
  ByteView Sub(std::size_t offset, std::size_t length) const;

 private:
  std::span<const std::uint8_t> m_bytes;
};

// Page types (byte 0 of a page).
inline constexpr std::uint8_t kDataPage = 0x01;
inline constexpr std::uint8_t kTableDefinitionPage = 0x02;
inline constexpr std::uint8_t kUsageBitmapPage = 0x05;

// A row pointer as stored in the file: row number in the low byte, page above it.
struct RowPointer {
  std::uint32_t page = 0;
  std::uint8_t row = 0;
  static RowPointer FromStored(std::uint32_t value) {
    return RowPointer{value >> 8, static_cast<std::uint8_t>(value & 0xFF)};
  }
};

// One slot of a data page.
struct RowSlot {
  ByteView bytes;
  bool deleted = false;
  bool moved = false;  // the bytes are a pointer to where the row lives now
};

class JetFile {
 public:
  // Checks the signature, version and header; throws JetError when it is not a readable
  // Jet 4 file (another version, encoded pages, a database password).
  explicit JetFile(std::span<const std::uint8_t> bytes);

  std::uint32_t PageCount() const { return m_page_count; }
  ByteView Page(std::uint32_t number) const;

  // Number of row slots on a data page.
  std::uint16_t RowCount(std::uint32_t page) const;
  RowSlot Row(std::uint32_t page, std::uint16_t row) const;
  // Follows moved rows to the bytes of the row itself (a short chain at most).
  ByteView ResolveRow(RowPointer pointer) const;

 private:
  ByteView SlotBytes(std::uint32_t page, std::uint16_t row, std::uint16_t* entry) const;

  std::span<const std::uint8_t> m_bytes;
  std::uint32_t m_page_count = 0;
};

// True when the first bytes carry the Jet signature and the Jet 4 version byte.
bool IsJetFile(std::span<const std::uint8_t> first_bytes);

// The header from 0x18 on is hidden under RC4 with a fixed key; this gives the header page
// with that part uncovered (for reading the code page, page key and password area).
std::vector<std::uint8_t> DecodedHeader(std::span<const std::uint8_t> bytes);

// True when the decoded header's password area holds a password. Without one the area
// holds only the creation-date mask: zero in every odd 16-bit word and the same value in
// every even one.
bool HeaderHasPassword(std::span<const std::uint8_t> decoded_header);

}  // namespace vantrel::jet
