#pragma once
// The hook inside other programs that hides a matching pop-up before it is drawn (the
// setting 预先拦截): set or taken down the moment the setting changes.
namespace vantrel {

class HoldBackSwitch {
 public:
  virtual ~HoldBackSwitch() = default;
  // True when the hook is now set (on) or down (off); false when it could not be set, in
  // which case the window events and the passes still intercept.
  virtual bool SetHoldBack(bool on) = 0;
};

}  // namespace vantrel
