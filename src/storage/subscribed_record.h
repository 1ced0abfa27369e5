#pragma once
// A subscribed list's rules sit in the pop-up list beside the user's own, but in a table
// of their own: in the list their record numbers are negated, so no number of one table
// can be taken for the other's, and the commands tell a subscribed rule at once.
#include "storage/rules.h"

namespace vantrel {

inline RecordId ListedRecordOfSubscribed(RecordId stored) { return -stored; }
inline bool IsSubscribedRecord(RecordId listed) { return listed < 0; }
inline RecordId StoredRecordOfSubscribed(RecordId listed) { return -listed; }

}  // namespace vantrel
