#pragma once
// Splits a process command line the way start-up reads it: the program path first (up to
// its closing quote, or the first blank), then arguments separated by any character of
// code 32 or less; a quoted argument may hold blanks and its quotes are not part of it.
#include <string>
#include <vector>

namespace vantrel {

std::vector<std::string> SplitArguments(const std::string& commandLine);

}  // namespace vantrel
