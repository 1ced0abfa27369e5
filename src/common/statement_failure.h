#pragma once
// A failed rule statement as the user hears and reads it: the beep, then a warning whose
// first line is the operation's fixed text and whose second says why, when that is known.
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "storage/rule_database.h"

namespace vantrel {

// The cause line for a fault; "" when there is nothing the user could act on.
std::string FaultCause(StatementFault fault);

// `fixedText` alone, or followed by a line break and the cause.
std::string FailureText(const std::string& fixedText, StatementFault fault);

// Beep and the warning for the last statement of the rule database.
void ReportFailedStatement(Dialogs& dialogs, const RuleDatabase& db, const std::string& fixedText);

// The same report for who learns of the failure later: an editor's save.
std::function<void(const char* fixedText)> FailedStatementReport(Dialogs& dialogs, const RuleDatabase& db);

}  // namespace vantrel
