#include <windows.h>

#include "app/texts.h"
#include "platform/win32/system_ports.h"
#include "platform/win32/text_encoding.h"

namespace vantrel::win32 {

// No owner and task-modal: the box disables every window of the program while it is open.
void Win32Dialogs::ShowMessage(const std::string& text) {
  MessageBoxW(nullptr, Widen(text).c_str(), Widen(text::kMessageCaption).c_str(), MB_OK | MB_TASKMODAL);
}

bool Win32Dialogs::Ask(const std::string& text) {
  return MessageBoxW(nullptr, Widen(text).c_str(), Widen(text::kMessageCaption).c_str(),
                     MB_YESNO | MB_TASKMODAL) == IDYES;
}

void Win32Dialogs::Beep() { MessageBeep(MB_OK); }

}  // namespace vantrel::win32
