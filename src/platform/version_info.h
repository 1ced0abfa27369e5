#pragma once
#include <string>

namespace vantrel {

class VersionInfo {
 public:
  virtual ~VersionInfo() = default;
  // FileDescription of the file's version resource: the first translation listed,
  // else "040904E4"; "" when the file, the resource or the item is missing.
  virtual std::string FileDescription(const std::string& path) const = 0;
};

}  // namespace vantrel
