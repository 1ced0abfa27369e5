#pragma once
// The pop-up rule editor " 弹窗信息 1.0.4": capture a window by dragging, choose close or
// hide, try it, and on closing store the rule.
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

class PopupRuleEditor final : public PopupEditorEvents {
 public:
  // In "修改" mode the selected row of 弹窗拦截列表 is read now, record number included.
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

 private:
  void LoadRuleIntoEditor();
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
};

}  // namespace vantrel
