#pragma once
// The names the program and its hook library meet by: the library's file beside the
// program, its hook procedure, the shared block of rules, the message that tells the
// program of a window held back and the mark such a window carries.
#include <cstddef>

namespace vantrel::win32 {

inline constexpr wchar_t kHookLibraryFile[] = L"vantrel_hook.dll";
inline constexpr char kHookProcedure[] = "VantrelCbtProc";
// Session-wide: the hook runs in every program of the user's desktop.
inline constexpr wchar_t kHeldBackBlockName[] = L"Local\\VantrelHeldBackRules";
inline constexpr std::size_t kHeldBackBlockSize = 1 << 20;
inline constexpr wchar_t kHeldBackMessage[] = L"VantrelHeldBackWindow";
// Set on a window the hook hid: the program shows again only a window that carries it, so
// a message posted by anyone else cannot make it show an arbitrary hidden window.
inline constexpr wchar_t kHeldBackMark[] = L"VantrelHeldBack";

}  // namespace vantrel::win32
