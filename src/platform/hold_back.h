#pragma once
// The hook inside other programs that hides a matching pop-up before it is drawn (the
// setting 预先拦截): set or taken down the moment the setting changes.
#include "platform/own_process.h"

namespace vantrel {

// How a request to set or take down the hook came out. Whenever the hook is not set, the
// window events and the passes still intercept.
enum class HoldBackOutcome {
  kDone,           // set (on) or down (off)
  kNotSet,         // it could not be set
  kBlockTaken,     // not set: another program had made the shared block of rules first
  kNeedsAllUsers,  // not set: elevated, and the library's folder is one a standard user can change
};

// Whether this copy may load its hook library, which then runs inside every program of the
// desktop the hook reaches. Set by an elevated process it reaches elevated programs too,
// so it is loaded only from a folder no standard user can change (an installation for all
// users); a process that is not elevated reaches no program its user could not already.
inline bool HookLibraryMayLoad(const OwnProcess& self) {
  return !self.IsElevated() || self.ProgramFolderIsProtected();
}

class HoldBackSwitch {
 public:
  virtual ~HoldBackSwitch() = default;
  virtual HoldBackOutcome SetHoldBack(bool on) = 0;
};

}  // namespace vantrel
