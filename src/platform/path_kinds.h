#pragma once
// Which paths may be opened just to show a rule. A UNC path, a mapped network drive or a
// device path makes Windows contact another machine (with the user's credentials) or open
// a device merely to read an icon or a version resource, so such paths are shown without
// being touched, and opened only after asking.
#include <string_view>

#include "platform/file_system.h"

namespace vantrel {

enum class PathKind {
  kLocal,    // a drive path or a relative one
  kNetwork,  // \\host\share\…, //host/…, \\?\UNC\…, \??\UNC\…, file://…
  kDevice,   // \\.\…, \\?\ and \??\ not followed by a drive, e.g. \\?\GLOBALROOT\…; a path
             // whose last part is a reserved device name (C:\x\COM1, NUL.txt, con), which
             // Windows opens as that device (a \\?\C:\… path is taken literally, so not there)
};

// By the text alone. Leading blanks are passed over, so a blank cannot hide a prefix.
PathKind ClassifyPath(std::string_view path);

// The drive letter the path starts from, upper case ("C:\x", "c:x", "\\?\C:\x"); 0 when
// it names none.
char DriveLetterOf(std::string_view path);

// Whether opening the path could reach beyond the local disks: a network or device path
// by its text, or a drive the system maps to a network share.
bool ReachesBeyondLocalDisks(std::string_view path, const FileSystem& files);

// Whether a rule's path may be opened just to show the rule (its icon, its description):
// text a system call can take (name_checks.h), not beyond the local disks, and on a fixed
// disk (not a removable or optical drive). Without `files` the drives are not asked.
bool MayOpenToShow(std::string_view path, const FileSystem* files);

}  // namespace vantrel
