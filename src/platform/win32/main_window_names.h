#pragma once
// How another copy of the program finds the running one's main window and asks it to show.

namespace vantrel::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"VantrelMainWindow";
// Registered with RegisterWindowMessageW: posted by a second start without arguments.
inline constexpr wchar_t kShowRequestMessage[] = L"Vantrel.ShowMainWindow";

}  // namespace vantrel::win32
