#pragma once
// The rules the saver writes, one per sequence number, so the driver that kills it can
// tell exactly what every completed save must have left in the file.
#include <string>

#include "storage/rule_values.h"

namespace vantrel::crash {

// Odd numbers are process rules, even ones pop-up rules.
inline bool IsProcessRule(long long sequence) { return sequence % 2 != 0; }

// Quotes, comment and statement marks, backslashes and Chinese text, and lengths up to the
// 255-character limit, so the rows vary in size and some pages split.
inline std::string Value(long long sequence, int field) {
  std::string value = "规则" + std::to_string(sequence) + "'--;\\" + std::to_string(field);
  const std::size_t length = static_cast<std::size_t>((sequence * 37 + field * 61) % 240);
  while (value.size() < length) value += static_cast<char>('a' + (sequence + value.size()) % 26);
  return value;
}

// The values as stored; the action is one the program can hold, the rest any text.
inline PopupValues PopupFor(long long sequence) {
  return {Value(sequence, 0), Value(sequence, 1), Value(sequence, 2), sequence % 4 == 0 ? "隐藏" : "关闭",
          Value(sequence, 4)};
}

// Some rules limit two children to paths, some none, as the stored text writes them.
inline ProcessValues ProcessFor(long long sequence) {
  const std::string folder = "C:\\应用" + std::to_string(sequence) + "'--;\\";
  std::string childPaths =
      sequence % 3 == 0 ? "" : "a.exe|" + folder + "a.exe*b.exe|" + folder + Value(sequence, 5) + "\\b.exe";
  return {Value(sequence, 0), Value(sequence, 1), Value(sequence, 2), Value(sequence, 3), std::move(childPaths)};
}

}  // namespace vantrel::crash
