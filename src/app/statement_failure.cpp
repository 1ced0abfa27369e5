/*
 * Builds the warning for a failed database statement: a beep, then the caller's fixed first line
 * with a cause line after it, taken from the last fault of the model's 数据库连接1.
 */
#include "app/statement_failure.h"

#include "app/app.h"

namespace vantrel {

std::string FaultCause(StatementFault fault) {
  switch (fault) {
    case StatementFault::kNotConnected: return "原因：数据库未能打开，请重新启动本软件";
    case StatementFault::kFileMissing: return "原因：数据库文件不存在（已被删除或移走），请重新启动本软件";
    case StatementFault::kLocked: return "原因：数据库文件被其他程序锁定，请关闭该程序后再试";
    case StatementFault::kTooLong: return "原因：有一项内容超过 255 个字符";
    // kNone and kOther yield empty text, so FailureText shows the fixed line alone.
    case StatementFault::kNone:
    case StatementFault::kOther: break;
  }
  return {};
}

std::string FailureText(const std::string& fixedText, StatementFault fault) {
  const std::string cause = FaultCause(fault);
  return cause.empty() ? fixedText : fixedText + "\n" + cause;
}

void ReportFailedStatement(App& app, const std::string& fixedText) {
  const AppPorts& ports = app.Ports();
  ports.dialogs.Beep();
  ports.dialogs.ShowWarning(FailureText(fixedText, app.Model().数据库连接1.LastFault()));
}

}  // namespace vantrel
