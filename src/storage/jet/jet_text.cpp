/*
 * Converts Jet 4 text bytes to UTF-8. DecodeJetText checks for the FF FE marker and walks the
 * compressed form, switching between one-byte and two-byte runs at each 00 byte; input without the
 * marker goes through Utf16LeToUtf8 instead. Both paths collect UTF-16 code units and end in
 * UnitsToUtf8, which pairs surrogates and hands each code point to AppendUtf8.
 */
#include "storage/jet/jet_text.h"

#include <vector>

namespace vantrel::jet {
namespace {

// Writes one code point as 1 to 4 UTF-8 bytes, chosen by its range; for example, U+00E9 becomes C3
// A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string UnitsToUtf8(const std::vector<char16_t>& units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A high surrogate followed by a low one combines into one code point: D83D DE00 gives 0x10000
    // + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  std::vector<char16_t> units;
  units.reserve(bytes.size() / 2);
  // The test i + 1 < size stops before an odd trailing byte, so that byte is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return UnitsToUtf8(units);
}

std::string DecodeJetText(std::span<const std::uint8_t> bytes) {
  // Input without the marker, including input shorter than two bytes, is read as plain UTF-16LE.
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return Utf16LeToUtf8(bytes);
  std::vector<char16_t> units;
  units.reserve(bytes.size());
  bool one_byte = true;
  std::size_t i = 2;
  while (i < bytes.size()) {
    // A 00 byte only switches the run width and adds no character; the first run after the marker
    // is one-byte.
    if (bytes[i] == 0) {
      one_byte = !one_byte;
      ++i;
    } else if (one_byte) {
      units.push_back(bytes[i]);
      ++i;
    } else {
      if (i + 1 >= bytes.size()) break;  // half a character at the end: dropped
      units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
      i += 2;
    }
  }
  return UnitsToUtf8(units);
}

}  // namespace vantrel::jet
