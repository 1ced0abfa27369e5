// libFuzzer target: any bytes as the program's command line. Splitting never crashes,
// and its arguments are exactly the text after the program path with the quotes taken
// out, cut at every blank (code 32 or less) outside quotes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/command_line.h"

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// Where the arguments start: past a quoted program path and one blank after it, or at
// the first space of an unquoted one.
std::size_t ArgumentsStart(const std::string& line) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string::npos) return line.size();
    return close + 1 < line.size() && line[close + 1] == ' ' ? close + 2 : close + 1;
  }
  const std::size_t blank = line.find(' ');
  return blank == std::string::npos ? line.size() : blank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> arguments = vantrel::SplitArguments(line);
  const std::string tail = line.substr(ArgumentsStart(line));

  std::size_t separators = 0;
  std::string kept;  // the tail without quotes and without the blanks outside them
  bool quoted = false;
  for (const char c : tail) {
    if (IsSeparator(c)) ++separators;
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted || !IsSeparator(c)) {
      kept += c;
    }
  }
  FUZZ_CHECK(arguments.size() <= separators + 1);

  std::string joined;
  for (const std::string& argument : arguments) {
    FUZZ_CHECK(argument.find('"') == std::string::npos);
    // A blank inside an argument can only have come from between quotes.
    bool hasBlank = false;
    for (const char c : argument) hasBlank = hasBlank || IsSeparator(c);
    FUZZ_CHECK(!hasBlank || tail.find('"') != std::string::npos);
    FUZZ_CHECK(!argument.empty() || tail.find('"') != std::string::npos);
    joined += argument;
  }
  FUZZ_CHECK(joined == kept);

  // Without quotes it is a plain split at runs of blanks.
  if (tail.find('"') == std::string::npos) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : tail) {
      if (IsSeparator(c)) {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(word);
    FUZZ_CHECK(arguments == words);
  }
  return 0;
}
