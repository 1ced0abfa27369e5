#pragma once
// Processes no rule and no command may end, whatever the rules say: ending the shell makes
// the taskbar vanish and come back at every pass, ending the others ends the session or
// stops Windows. Shared by the leftover pass, the list commands and the rule review.
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

// Folded executable names. Those without ".exe" are the kernel's own pseudo-processes,
// which have no file and so are protected by name alone.
std::span<const std::string_view> ProtectedProcessNames();

// Whether the name (ASCII letter case ignored) is one of the protected names.
bool IsProtectedProcessName(std::string_view exeName);

// Whether `path` lies inside `folder` (a backslash or slash after the folder's name, ASCII
// letter case ignored); "C:\WindowsApps\x.exe" is not inside "C:\Windows".
bool IsPathUnderFolder(std::string_view path, std::string_view folder);

// Whether this running process must be spared. Ids 0 and 4 and the program's own process
// always are. A protected name counts only for the system's copy: a look-alike
// "explorer.exe" started from another folder may be ended like any other program. A path
// that cannot be read (the system's processes hide theirs) is taken as the system's copy.
bool IsProtectedProcess(std::uint32_t processId, std::string_view exeName, std::string_view imagePath,
                        std::string_view windowsDirectory, std::uint32_t ownProcessId);

}  // namespace vantrel
