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
// Set on a window the hook hid, until the program has decided what becomes of it: the
// program acts only on a window that carries it, so a message posted by anyone else cannot
// make it show or act on an arbitrary hidden window.
inline constexpr wchar_t kHeldBackMark[] = L"VantrelHeldBack";
// Set on a window given back (the user restored it, or no rule took it when the hook held
// it back): the hook leaves it alone from then on, so it can be shown and activated. The
// hook acts only as a window is first shown; the events and the passes still see it.
inline constexpr wchar_t kGivenBackMark[] = L"VantrelGivenBack";

}  // namespace vantrel::win32
