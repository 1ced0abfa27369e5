#pragma once
// The process rule editor " 进程信息 1.0.2": capture a main program's window by dragging,
// type the rule text, and on closing store the rule.
#include <string>

#include "platform/editor_windows.h"
#include "popup/popup_rule_editor.h"
#include "storage/rules.h"

namespace vantrel {

class App;

inline constexpr const char* kProcessEditorCaption = " 进程信息 1.0.2";

class ProcessRuleEditor final : public ProcessEditorEvents {
 public:
  // Fixed when it opens, as for the pop-up rule editor: in "修改" mode the selected row of
  // 进程列表 is read now, record number included.
  ProcessRuleEditor(App& app, EditorOpening opening);

  const EditorOpening& Opening() const { return m_opening; }
  const std::string& Record() const { return m_record; }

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
  EditorOpening m_opening;
  ProcessEditorView* m_view = nullptr;
  bool m_capturing = false;
  ProcessRule m_opened;  // the selected rule as it was when the editor opened (modify mode)
  std::string m_record;  // its record number; "" when no row was selected
};

// "添加数据" and "修改信息": hide the main window and run the editor modally.
void OpenProcessRuleEditor(App& app, const std::string& mode);
// The tray's "残留进程-添加": a main window hidden before stays hidden afterwards.
void AddProcessRuleFromTray(App& app);

}  // namespace vantrel
