/*
 * Answers whether a window class belongs to the shell or to the program, by comparing folded names
 * against two fixed lists and one single class.
 */
#include "platform/protected_windows.h"

#include <algorithm>
#include <array>

#include "platform/process_names.h"

namespace vantrel {

namespace {

constexpr std::array<std::string_view, 5> kShellClasses = {"Shell_TrayWnd", "Shell_SecondaryTrayWnd", "Progman",
                                                           "WorkerW", "#32769"};
constexpr std::array<std::string_view, 4> kOwnClasses = {kMainWindowClass, kPictureBoxClass, kPopupEditorClass,
                                                         kProcessEditorClass};

bool InList(std::span<const std::string_view> list, std::string_view className) {
  // Both sides are folded at each call, so the lists can keep the system's own spelling, such as
  // "Shell_TrayWnd".
  const std::string folded = FoldProcessName(className);
  return std::any_of(list.begin(), list.end(),
                     [&](std::string_view name) { return FoldProcessName(name) == folded; });
}

}  // namespace

std::span<const std::string_view> ShellWindowClasses() { return kShellClasses; }
std::span<const std::string_view> OwnWindowClasses() { return kOwnClasses; }

bool IsShellWindowClass(std::string_view className) { return InList(kShellClasses, className); }
bool IsOwnWindowClass(std::string_view className) { return InList(kOwnClasses, className); }
// CoreWindow is a single name, so it is compared directly rather than through a list.
bool IsCoreWindowClass(std::string_view className) { return FoldProcessName(className) == FoldProcessName(kCoreWindowClass); }

}  // namespace vantrel
