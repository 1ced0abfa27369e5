#pragma once
// The hook inside other programs that hides a matching pop-up before it is drawn (the
// setting 预先拦截): set or taken down the moment the setting changes.
namespace vantrel {

// How a request to set or take down the hook came out. Whenever the hook is not set, the
// window events and the passes still intercept.
enum class HoldBackOutcome {
  kDone,        // set (on) or down (off)
  kNotSet,      // it could not be set
  kBlockTaken,  // not set: another program had made the shared block of rules first
};

class HoldBackSwitch {
 public:
  virtual ~HoldBackSwitch() = default;
  virtual HoldBackOutcome SetHoldBack(bool on) = 0;
};

}  // namespace vantrel
