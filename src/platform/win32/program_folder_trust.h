#pragma once
// Whether the program's folder is out of a standard user's reach, and whether this process
// runs elevated: together they decide whether anything elevated may start or load a file
// from that folder.
#include <string>

namespace vantrel::win32 {

// The running .exe's full path, however long; "" when it cannot be read.
std::wstring ProgramFilePath();

// The folder of the running .exe, with its trailing backslash.
std::wstring ProgramFolder();

// True when no one but the system, the Administrators group and the installer service may
// change the .exe, the hook library, their folder, or rename any folder above them: an
// installation for all users under Program Files. An installation for the user alone, a
// portable copy or a network share is false.
bool ProgramFolderIsProtected();

// The signed-in user's SID as text ("S-1-5-21-…"); "" when it cannot be read.
std::string CurrentUserSid();

// True when the process runs with a full administrator token (an unknown answer counts as
// elevated, the careful side).
bool ProcessIsElevated();

}  // namespace vantrel::win32
