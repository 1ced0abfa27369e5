#pragma once
// Windows no rule, pass or test may ever close, hide or force-close, whatever a rule says:
// the shell's taskbars and desktop (closing them leaves the user without a desktop, and
// they come back only to be closed again at the next pass) and the program's own windows
// (a shared rule file must not be able to switch the program off at every start).
#include <span>
#include <string_view>

namespace vantrel {

// The classes of the shell's taskbars and desktop windows, and the system's desktop class.
std::span<const std::string_view> ShellWindowClasses();
// The classes the program registers for its own windows.
inline constexpr std::string_view kMainWindowClass = "VantrelMainWindow";
inline constexpr std::string_view kPictureBoxClass = "VantrelPictureBox";
inline constexpr std::string_view kPopupEditorClass = "VantrelPopupEditor";
inline constexpr std::string_view kProcessEditorClass = "VantrelProcessEditor";
std::span<const std::string_view> OwnWindowClasses();
// The class of the windows of the Start menu, search and the notification centre, whose
// processes are protected, and of every store app's content.
inline constexpr std::string_view kCoreWindowClass = "Windows.UI.Core.CoreWindow";

// Class names compare as the system compares them, ignoring ASCII letter case.
bool IsShellWindowClass(std::string_view className);
bool IsOwnWindowClass(std::string_view className);
bool IsCoreWindowClass(std::string_view className);

}  // namespace vantrel
