#pragma once
// The tooltips of one window: a fixed text per tool, or a tool whose own window text is
// shown whole (a field too narrow for what it holds).
#include <windows.h>

#include <string>

namespace vantrel::win32 {

class Tooltips {
 public:
  // A tooltip control owned by `owner`; long texts wrap at maxWidth pixels.
  void Create(HWND owner, int maxWidth);
  void SetMaxWidth(int maxWidth);
  void Add(HWND tool, const std::string& text);
  // A tool's fixed text replaced; an empty text shows no tip.
  void SetText(HWND tool, const std::string& text);
  // The tool's window text, read when the tip is about to show; nothing when it is empty.
  void AddWindowText(HWND tool);
  // For the owner's WM_NOTIFY: true when the notification was the tooltip's.
  bool HandleNotify(const NMHDR* header);

 private:
  HWND m_hwnd = nullptr;
  std::wstring m_shown;  // the text handed out for a tip that reads its tool's text
};

}  // namespace vantrel::win32
