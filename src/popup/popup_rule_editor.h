#pragma once
// The pop-up rule editor " 弹窗信息 1.0.4": capture a window by dragging, choose close or
// hide, try it, and on closing store the rule.
#include <optional>
#include <string>

#include "platform/editor_windows.h"
#include "storage/rules.h"

namespace vantrel {

class App;

inline constexpr const char* kPopupEditorCaption = " 弹窗信息 1.0.4";
inline constexpr const char* kPopupEditorHint =
    "温馨提示：获取弹窗广告窗口信息后，请单击甲壳虫图标进行测试，是否能关闭广告弹窗，如无法关闭则说明此弹窗暂时无法拦截";

// What an editor does is fixed when it opens: add or change, which record it changes, and
// whether the main window stays hidden afterwards. The tray's add items work while an
// editor is open, and the list may be reloaded meanwhile; neither may redirect its save.
struct EditorOpening {
  std::string mode;             // "添加" or "修改"
  bool keepMainHidden = false;  // opened from the tray while the main window was hidden
};

// What a right press on each icon shows; its tooltip says the same.
inline constexpr const char* kCaptureIconHelp = "获取信息：鼠标左键单击不放，拖拽至需要拦截的窗口处，获取相关信息";
inline constexpr const char* kSizeButtonHelp = "修改获取到的窗口大小为 0 ";
inline constexpr const char* kTestButtonHelp = "拦截测试：建议在获取窗口信息后，点击此按钮 进行 拦截测试 ";
const char* PictureHelp(PopupPicture picture);

class PopupRuleEditor final : public PopupEditorEvents {
 public:
  // In "修改" mode the selected row of 弹窗拦截列表 is read now, record number included. An
  // editor whose save failed is run again as it is, showing what it held.
  PopupRuleEditor(App& app, EditorOpening opening);

  const EditorOpening& Opening() const { return m_opening; }
  const std::string& Record() const { return m_record; }

  void OnCreated(PopupEditorView& view) override;
  void OnIconPress(bool left) override;
  void OnIconRelease() override;
  void OnTick() override;
  void OnPicturePress(PopupPicture picture, bool left) override;
  void OnSizeButtonPress(bool left) override;
  void OnTestPress(bool left) override;
  void OnClosing() override;

  // The fields' values when their save failed: the editor opens again with them.
  const std::optional<PopupRule>& Unsaved() const { return m_unsaved; }

 private:
  void LoadRuleIntoEditor();
  void ShowCarriedRule();
  void PollCapturedWindow();
  void TestInterception();
  void SetAction(const char* action);
  void SetCaptureMode(const char* mode);
  PopupRule FieldsAsRule() const;
  void SaveNew();
  void SaveChanged();

  App& m_app;
  EditorOpening m_opening;
  PopupEditorView* m_view = nullptr;
  bool m_capturing = false;
  PopupRule m_loaded;    // the rule as opened in modify mode, for change detection
  std::string m_record;  // its record number; "" when no row was selected
  std::optional<PopupRule> m_carried;
  std::optional<PopupRule> m_unsaved;
};

}  // namespace vantrel
