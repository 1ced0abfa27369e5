#pragma once
// What a set of rules would do that deserves a look before it is accepted (rules from a
// file someone else wrote, say): processes it would end right now, protected names it
// names, paths that reach the network or a device, names that would be ignored. Pure: the
// caller brings the running processes, so the review is the same wherever it runs. Each
// concern is typed; DescribeRuleConcern gives its text where one is shown.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/process_ports.h"
#include "storage/rules.h"

namespace vantrel {

enum class ConcernKind {
  kShellClass,        // a pop-up rule's class is the desktop's or the taskbar's (protected)
  kOwnClass,          // a pop-up rule's class is one of this program's windows (protected)
  kCoreWindowClass,   // the class of the Start menu, search and every store app (protected)
  kNetworkSource,     // a pop-up rule's source path is on the network
  kDeviceSource,      // a pop-up rule's source path names a device
  kBadPath,           // a source path or file path no system call should take
  kIgnoredChildName,  // a process rule's child name that the pass ignores
  kProtectedChild,    // a process rule's child is a protected system process (never ended)
  kWouldEndNow,       // a child runs now without its main program: the first pass ends it
  kNetworkPath,       // a process rule's file path is on the network
  kDevicePath,        // a process rule's file path names a device
};

struct RuleConcern {
  std::size_t index;    // 0-based position of the rule in the given rules
  ConcernKind kind;
  std::string subject;  // the class, child name or path it is about, as the rule holds it
  bool operator==(const RuleConcern&) const = default;
};

// Whether the concern is about something the program never touches whatever a rule says
// (a protected window or process): the rule is harmless there, but not what it seems.
bool NamesProtected(ConcernKind kind);

// One line for the user, in Chinese: what the concern is, then its subject.
std::string DescribeRuleConcern(const RuleConcern& concern);

// Classes of the shell's or the program's own windows (never acted on); source paths on
// the network or a device (shown without being opened).
std::vector<RuleConcern> ReviewPopupRules(const std::vector<PopupRule>& rules);

// Per rule, in its entries' order: protected names among the children; children that run
// now while the main program does not (the first pass would end them); child names that
// would be ignored; a file path on the network or a device. In rule order.
std::vector<RuleConcern> ReviewProcessRules(const std::vector<ProcessRule>& rules,
                                            const std::vector<ProcessEntry>& running);

// The same two, for code written once over both kinds: pop-up rules need no processes.
inline std::vector<RuleConcern> ReviewRules(const std::vector<PopupRule>& rules, const std::vector<ProcessEntry>&) {
  return ReviewPopupRules(rules);
}
inline std::vector<RuleConcern> ReviewRules(const std::vector<ProcessRule>& rules,
                                            const std::vector<ProcessEntry>& running) {
  return ReviewProcessRules(rules, running);
}

}  // namespace vantrel
