#pragma once
// The main window's widgets as the logic sees them.
#include <string>

namespace vantrel {

enum class CheckBoxId { 是否自启, 是否到托盘, 弹窗拦截_选择框, 进程终结_选择框, 强制关闭_选择框, 强力拦截_选择框, 预先拦截_选择框 };
enum class ListId { 弹窗拦截列表, 进程列表, 程序终结列表 };

inline constexpr int kStatusPaneCount = 7;
// Several weeks of entries at one a second, so the log never stops taking lines silently.
inline constexpr unsigned kActivityLogCharacterLimit = 64u * 1024u * 1024u;

class MainView {
 public:
  virtual ~MainView() = default;
  virtual void SetChecked(CheckBoxId box, bool checked) = 0;
  virtual bool IsChecked(CheckBoxId box) const = 0;
  // index 0 to kStatusPaneCount - 1
  virtual void SetStatusPane(int index, const std::string& text) = 0;
  // Appends at the end of the activity log and scrolls it into view.
  virtual void AppendLogText(const std::string& text) = 0;
  // The list's model was rewritten; the view repaints from it.
  virtual void ListChanged(ListId list) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  // Visible, restored when minimised or maximised, moved to the centre of the screen.
  virtual void ShowCentred() = 0;
  // Visible, restored when minimised, inside the screen's work area and the foreground
  // window; while a modal editor or message box is open, that one comes to the front.
  virtual void ShowInFront() = 0;
  // The tab that holds the list comes to the front.
  virtual void ShowList(ListId list) = 0;
};

}  // namespace vantrel
