#pragma once
// Waiting without freezing: window messages (timer ticks included) keep being dispatched,
// so handlers may run inside these calls.
namespace vantrel {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Returns once more than `milliseconds` have passed.
  virtual void WaitDispatching(int milliseconds) = 0;
  virtual void DispatchPending() = 0;
};

}  // namespace vantrel
