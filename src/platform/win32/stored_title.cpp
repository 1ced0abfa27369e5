#include "platform/win32/stored_title.h"

namespace vantrel::win32 {

std::wstring StoredTitle(HWND hwnd) {
  std::wstring title(256, L'\0');
  for (;;) {
    const int copied = InternalGetWindowText(hwnd, title.data(), static_cast<int>(title.size()));
    if (copied < static_cast<int>(title.size()) - 1) {
      title.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
      return title;
    }
    title.assign(title.size() * 2, L'\0');
  }
}

}  // namespace vantrel::win32
