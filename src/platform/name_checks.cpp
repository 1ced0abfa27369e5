/*
 * Validates UTF-8 names and paths taken from rule data, and makes a bounded, printable copy of any
 * text for display. Check runs its tests in a fixed order (encoding, control bytes, UTF-16 length,
 * separators), so a text with several problems reports the first one found. ShownText walks the
 * sequences with the same decoder but puts "?" in place of each bad byte instead of failing.
 */
#include "platform/name_checks.h"

namespace vantrel {

namespace {

constexpr std::size_t kShownChars = 64;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The length of the UTF-8 sequence starting with `lead`; 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  // Leads 0xC0, 0xC1 and 0xF5 and above are left out because they could only start overlong forms
  // or values past U+10FFFF; continuation bytes 0x80 to 0xBF return 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF); counts the UTF-16
// units it would take.
bool Utf16Units(std::string_view text, std::size_t& units) {
  units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = SequenceLength(lead);
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    const auto second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
    // The second byte catches what the lead alone cannot: after E0, a byte below A0 means an
    // overlong form; after ED, one above 9F means a surrogate; after F0, one below 90 means an
    // overlong form; after F4, one above 8F means a value past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
      return false;
    // A four-byte sequence lies outside the Basic Multilingual Plane and takes a surrogate pair,
    // so it counts as 2 units.
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return true;
}

TextProblem Check(std::string_view text, std::size_t maxUnits, bool fileName) {
  std::size_t units = 0;
  if (!Utf16Units(text, units)) return TextProblem::kInvalidText;
  for (const char c : text)
    if (IsControl(static_cast<unsigned char>(c))) return TextProblem::kControlCharacter;
  // Length is counted in UTF-16 units, not bytes: 255 Chinese characters take 765 bytes but still
  // pass as a file name.
  if (units > maxUnits) return TextProblem::kTooLong;
  if (fileName && text.find_first_of("\\/") != std::string_view::npos) return TextProblem::kPathSeparator;
  return TextProblem::kNone;
}

}  // namespace

TextProblem CheckProcessName(std::string_view name) { return Check(name, kMaxFileNameUnits, true); }

TextProblem CheckRulePath(std::string_view path) { return Check(path, kMaxPathUnits, false); }

std::string ShownText(std::string_view text) {
  std::string shown;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++chars) {
    // The cut happens only when a 65th character exists, so text of exactly 64 characters comes
    // back without "…".
    if (chars == kShownChars) return shown + "…";
    std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
    std::size_t units = 0;
    // For an invalid or cut-off sequence, only its lead byte becomes '?' and the walk resumes at
    // the next byte, so each stray continuation byte after it also becomes its own '?'.
    if (length == 0 || i + length > text.size() || !Utf16Units(text.substr(i, length), units) ||
        IsControl(static_cast<unsigned char>(text[i]))) {
      shown += '?';
      length = 1;
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

}  // namespace vantrel
