#pragma once
// Loading a DLL of Windows by name.
#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

// The DLL from System32 only. A bare name is searched first in the program's own folder:
// a file of that name put beside a portable copy that runs elevated would be loaded with
// its rights. Where LOAD_LIBRARY_SEARCH_SYSTEM32 is unknown (a Windows 7 without its
// update refuses the flag), the full path in the system folder is loaded instead.
UniqueModule LoadSystemLibrary(const wchar_t* fileName);

}  // namespace vantrel::win32
