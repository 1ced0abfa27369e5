#pragma once
// Names and paths read from the rule database are checked where they are used: a name a
// rule gives for a process must be a plain file name, and nothing with control characters
// or beyond the system's lengths goes on to a system call.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

enum class TextProblem {
  kNone,
  kInvalidText,       // not valid UTF-8
  kControlCharacter,  // a byte below 0x20, or 0x7F
  kTooLong,           // beyond the limit, counted in UTF-16 units as Windows counts them
  kPathSeparator,     // "\" or "/" in what must be a file name
};

// Windows' limits: one component of a path, and a whole path without the long-path prefix.
inline constexpr std::size_t kMaxFileNameUnits = 255;
inline constexpr std::size_t kMaxPathUnits = 259;

// An executable file name as a rule names a process; "" is fine (it matches nothing).
TextProblem CheckProcessName(std::string_view name);
// A file path as a rule holds it; "" is fine.
TextProblem CheckRulePath(std::string_view path);

// The text for a log line or a message: control characters shown as "?", cut after 64
// characters with "…", so a hostile name can neither break the log's lines nor fill it.
std::string ShownText(std::string_view text);

}  // namespace vantrel
