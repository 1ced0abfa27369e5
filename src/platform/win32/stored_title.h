#pragma once

#include <windows.h>

#include <string>

namespace vantrel::win32 {

// The title Windows keeps for a window, read without sending it a message (so a hung or
// busy program cannot block the caller): its first kTitleUnitsRead units.
std::wstring StoredTitle(HWND hwnd);

}  // namespace vantrel::win32
