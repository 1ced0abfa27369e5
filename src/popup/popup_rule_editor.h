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

class PopupRuleEditor final : public PopupEditorEvents {
 public:
  explicit PopupRuleEditor(App& app) : m_app(app) {}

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
  PopupEditorView* m_view = nullptr;
  bool m_capturing = false;
  PopupRule m_loaded;  // the rule as opened in modify mode, for change detection
};

}  // namespace vantrel
