#pragma once
// The two rule editors as modal windows, and their widgets as the logic sees them.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

enum class PopupField { 弹窗窗口句柄, 弹窗窗口标题, 弹窗窗口类名, 弹窗窗口大小, 弹窗窗口路径, 测试结果, 捕获方式, 关闭隐藏 };
enum class PopupPicture { 鼠标捕获图片, 祖句柄图片, 关闭窗口_图片, 隐藏窗口_图片 };
// The kinds of match the editor offers, in the order its list shows them.
enum class PopupMatchChoice { kExact, kTitlePattern, kProgram };

class PopupEditorView {
 public:
  virtual ~PopupEditorView() = default;
  virtual void SetField(PopupField field, const std::string& text) = 0;
  virtual std::string Field(PopupField field) const = 0;
  virtual void ShowPicture(PopupPicture picture, bool visible) = 0;
  // The icon of the captured executable (BMP file bytes).
  virtual void SetExecutableIcon(const std::vector<std::uint8_t>& picture) = 0;
  // Drag capture: the icon box empties, holds the mouse, and 时钟1 ticks every 100 ms;
  // ending it restores the box and stops the timer.
  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
  // The row below the captured fields: the kind of match, whether only the source
  // program's windows count, and how many windows the rule would act on now (the tip
  // names their programs). The title box takes typing only while it holds a pattern.
  virtual void SetMatchChoice(PopupMatchChoice choice) = 0;
  virtual void SetSourceOnly(bool on) = 0;
  // "仅限此大小" beside the size: ticked, the rule takes only windows of the size shown.
  virtual void SetSizeOnly(bool on) = 0;
  virtual void SetTitleEditable(bool editable) = 0;
  virtual void ShowMatchCount(const std::string& text, const std::string& tip) = 0;
};

// Events of the pop-up rule editor; the window calls them in this life order:
// Created, then any of the presses, choices, edits and ticks, then Closing once.
class PopupEditorEvents {
 public:
  virtual ~PopupEditorEvents() = default;
  virtual void OnCreated(PopupEditorView& view) = 0;
  virtual void OnIconPress(bool left) = 0;
  virtual void OnIconRelease() = 0;
  virtual void OnTick() = 0;
  virtual void OnPicturePress(PopupPicture picture, bool left) = 0;
  virtual void OnSizeButtonPress(bool left) = 0;
  virtual void OnTestPress(bool left) = 0;
  virtual void OnMatchChosen(PopupMatchChoice choice) = 0;
  virtual void OnSourceOnlyChanged(bool on) = 0;
  virtual void OnSizeOnlyChanged(bool on) = 0;
  virtual void OnTitleTyped() = 0;  // the user changed the title box (never a SetField)
  virtual void OnRecount() = 0;     // every second while the editor is open
  virtual void OnClosing() = 0;
};

// The process rule editor's edit boxes; the user may type into every one of them.
enum class ProcessField { 进程窗口句柄, 进程窗口标题, 进程窗口名称, 进程窗口路径, 进程规则文本 };

// One process the captured program started (or one of those started), as the editor's list
// shows it: ticked when the rule lists it, its "仅限此路径" box ticked when it is ended only
// at `path`. A protected one is greyed, its tip saying why, and cannot be ticked.
struct ChildRow {
  std::string name;
  std::string path;
  std::string description;
  int depth = 1;  // 1: started by the main program itself
  bool picked = false;
  bool limited = false;
  std::string protectedTip;  // "" when a rule may end it
  bool operator==(const ChildRow&) const = default;
};

class ProcessEditorView {
 public:
  virtual ~ProcessEditorView() = default;
  virtual void SetField(ProcessField field, const std::string& text) = 0;
  virtual std::string Field(ProcessField field) const = 0;
  // 残留进程图标: the icon of the captured executable (BMP file bytes).
  virtual void SetExecutableIcon(const std::vector<std::uint8_t>& picture) = 0;
  // The same drag capture as the pop-up editor's, on 进程图标 and this editor's 时钟1.
  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
  // The list of the main program's process tree, replaced whole.
  virtual void ShowChildren(const std::vector<ChildRow>& rows) = 0;
};

// Events of the process rule editor: Created, then presses, releases, ticks and the list's
// clicks, then Closing once.
class ProcessEditorEvents {
 public:
  virtual ~ProcessEditorEvents() = default;
  virtual void OnCreated(ProcessEditorView& view) = 0;
  virtual void OnIconPress() = 0;
  virtual void OnIconRelease() = 0;
  virtual void OnTick() = 0;
  // The user ticked or cleared a row's box, or its "仅限此路径" box (never a ShowChildren).
  virtual void OnChildPicked(std::size_t row, bool picked) = 0;
  virtual void OnChildLimited(std::size_t row, bool limited) = 0;
  virtual void OnRefreshChildren() = 0;  // "刷新"
  virtual void OnClosing() = 0;
};

class EditorWindows {
 public:
  virtual ~EditorWindows() = default;
  // Each shows its editor modally and returns once it has been closed and destroyed.
  virtual void RunPopupEditor(PopupEditorEvents& events) = 0;
  virtual void RunProcessEditor(ProcessEditorEvents& events) = 0;
};

}  // namespace vantrel
