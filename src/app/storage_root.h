#pragma once
#include <string>

#include "platform/file_system.h"

namespace vantrel {

// The first of D:, E:, F:, G: that is a local disk (a fixed drive) and a folder; a machine
// with none of them keeps its files in the user's local application-data folder instead
// of failing at every start.
std::string ChooseStorageRoot(const FileSystem& files);

}  // namespace vantrel
