#pragma once
// The process rule editor " 进程信息 1.0.2": capture a main program's window by dragging,
// type the rule text, and on closing store the rule.
#include <string>

#include "platform/editor_windows.h"
#include "storage/rules.h"

namespace vantrel {

class App;

inline constexpr const char* kProcessEditorCaption = " 进程信息 1.0.2";

class ProcessRuleEditor final : public ProcessEditorEvents {
 public:
  explicit ProcessRuleEditor(App& app) : m_app(app) {}

  void OnCreated(ProcessEditorView& view) override;
  void OnIconPress() override;
  void OnIconRelease() override;
  void OnTick() override;
  void OnClosing() override;

 private:
  void ProcessCaptureTick();
  ProcessRule FieldsAsRule() const;
  void SaveNewProcessRule();
  void SaveChangedProcessRule();

  App& m_app;
  ProcessEditorView* m_view = nullptr;
  bool m_capturing = false;
  ProcessRule m_opened;  // the selected rule as it was when the editor opened (modify mode)
};

// "添加数据" and "修改信息": hide the main window and run the editor modally.
void OpenProcessRuleEditor(App& app, const std::string& mode);
// The tray's "残留进程-添加": a main window hidden before stays hidden afterwards.
void AddProcessRuleFromTray(App& app);

}  // namespace vantrel
