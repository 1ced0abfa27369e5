#pragma once
// The named event whose existence marks a running instance.
#include <string>

namespace vantrel {

enum class InstanceClaim {
  kClaimed,     // this process made the event and keeps it until it ends
  kAnotherRuns, // the event exists, whether or not this process may open it
  kFailed,      // no event could be made for another reason
};

class InstanceMarker {
 public:
  virtual ~InstanceMarker() = default;
  // Creates the event in one step, so two starts at the same moment cannot both claim it:
  // an event that already exists means another instance runs, and so does one that exists
  // but may not be opened (an instance at another integrity level).
  virtual InstanceClaim Claim(const std::string& name) = 0;
  // Asks the running instance's main window to show itself and come to the front, without
  // waiting for it; false when it has no main window to ask.
  virtual bool AskRunningInstanceToShow() = 0;
};

}  // namespace vantrel
