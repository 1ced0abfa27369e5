#pragma once

namespace vantrel {

enum class TimerId { 刷新检测图标, 弹窗拦截监控, 软件进程监控 };

// Window timers; period 0 means stopped. Ticks reach the logic as App::OnTimer.
class Timers {
 public:
  virtual ~Timers() = default;
  virtual void SetPeriod(TimerId timer, int milliseconds) = 0;
  virtual int Period(TimerId timer) const = 0;
};

}  // namespace vantrel
