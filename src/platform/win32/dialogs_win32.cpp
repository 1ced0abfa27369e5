#include <windows.h>

#include "platform/win32/system_ports.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/window_texts.h"

namespace vantrel::win32 {

namespace {

// No owner and task-modal: the box disables every window of the program while it is open.
int Show(const std::string& text, UINT type) {
  return MessageBoxW(nullptr, Widen(text).c_str(), Widen(text::kMessageCaption).c_str(), type | MB_TASKMODAL);
}

}  // namespace

void Win32Dialogs::ShowMessage(const std::string& text) { Show(text, MB_OK | MB_ICONINFORMATION); }

void Win32Dialogs::ShowWarning(const std::string& text) { Show(text, MB_OK | MB_ICONWARNING); }

bool Win32Dialogs::Ask(const std::string& text) { return Show(text, MB_YESNO | MB_ICONQUESTION) == IDYES; }

void Win32Dialogs::Beep() { MessageBeep(MB_OK); }

}  // namespace vantrel::win32
