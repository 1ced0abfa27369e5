#pragma once

namespace vantrel {

// The last two are our own: the one-shot pass soon after a new window appears, and the
// one-shot force-close of windows that outlived their second after WM_CLOSE.
enum class TimerId { 刷新检测图标, 弹窗拦截监控, 软件进程监控, 即时拦截, 强制关闭 };
inline constexpr int kTimerCount = 5;

// Window timers; period 0 means stopped. Ticks reach the logic as App::OnTimer.
class Timers {
 public:
  virtual ~Timers() = default;
  virtual void SetPeriod(TimerId timer, int milliseconds) = 0;
  virtual int Period(TimerId timer) const = 0;
};

}  // namespace vantrel
