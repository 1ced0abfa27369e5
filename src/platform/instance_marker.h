#pragma once
// The named event whose existence marks a running instance.
#include <string>

namespace vantrel {

class InstanceMarker {
 public:
  virtual ~InstanceMarker() = default;
  virtual bool Exists(const std::string& name) const = 0;
  // Creates the event and keeps it until the process ends.
  virtual bool Create(const std::string& name) = 0;
};

}  // namespace vantrel
