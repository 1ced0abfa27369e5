#pragma once
// Text as Jet 4 stores it: UCS-2 little endian, optionally with the "compressed" form
// (marker FF FE, then single bytes for characters below U+0100 and a 00 byte switching
// between one-byte and two-byte runs). Everything comes out as UTF-8.
#include <cstdint>
#include <span>
#include <string>

namespace vantrel::jet {

// UTF-16LE to UTF-8; an odd trailing byte is dropped and unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

// A Text or Memo value as stored in a row, compressed or not.
std::string DecodeJetText(std::span<const std::uint8_t> bytes);

}  // namespace vantrel::jet
