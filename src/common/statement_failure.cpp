/*
 * Turns a failed rule statement into the warning the user sees. FaultCause maps the database's
 * last fault to a cause line, and FailureText puts that line under the fixed text.
 * ReportFailedStatement beeps and then shows the result, and FailedStatementReport wraps it for an
 * editor's save.
 */
#include "common/statement_failure.h"

#include "common/common_texts.h"

namespace vantrel {

std::string FaultCause(StatementFault fault) {
  switch (fault) {
    case StatementFault::kNotConnected: return text::kCauseNotConnected;
    case StatementFault::kFileMissing: return text::kCauseFileMissing;
    case StatementFault::kLocked: return text::kCauseLocked;
    case StatementFault::kTooLong: return text::kCauseTooLong;
    case StatementFault::kNone:
    case StatementFault::kOther: break;
  }
  // kNone and kOther, like any value outside the enum, give an empty cause.
  return {};
}

std::string FailureText(const std::string& fixedText, StatementFault fault) {
  const std::string cause = FaultCause(fault);
  // For example, kLocked gives the fixed text, a line break, then text::kCauseLocked; kOther gives
  // the fixed text alone.
  return cause.empty() ? fixedText : fixedText + "\n" + cause;
}

void ReportFailedStatement(Dialogs& dialogs, const RuleDatabase& db, const std::string& fixedText) {
  dialogs.Beep();
  dialogs.ShowWarning(FailureText(fixedText, db.LastFault()));
}

std::function<void(const char* fixedText)> FailedStatementReport(Dialogs& dialogs, const RuleDatabase& db) {
  return [&dialogs, &db](const char* fixedText) { ReportFailedStatement(dialogs, db, fixedText); };
}

}  // namespace vantrel
