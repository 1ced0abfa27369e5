#pragma once
// The process rule editor " 进程信息 1.0.2": capture a main program's window by dragging,
// type the rule text, and on closing store the rule.
#include <optional>
#include <string>
#include <vector>

#include "platform/editor_windows.h"
#include "popup/popup_rule_editor.h"
#include "storage/rules.h"

namespace vantrel {

class App;

inline constexpr const char* kProcessEditorCaption = " 进程信息 1.0.2";
// The capture icon's tooltip.
inline constexpr const char* kProcessCaptureIconHelp =
    "获取信息：鼠标左键单击不放，拖拽至主程序的窗口处，获取进程信息";

class ProcessRuleEditor final : public ProcessEditorEvents {
 public:
  // Fixed when it opens, as for the pop-up rule editor: in "修改" mode the selected row of
  // 进程列表 is read now, record number included. An editor whose save failed or whose rule
  // text was sent back to be fixed is run again as it is, showing what it held.
  ProcessRuleEditor(App& app, EditorOpening opening);

  const EditorOpening& Opening() const { return m_opening; }
  const std::string& Record() const { return m_record; }

  void OnCreated(ProcessEditorView& view) override;
  void OnIconPress() override;
  void OnIconRelease() override;
  void OnTick() override;
  void OnClosing() override;

  // The fields' values when they were not stored although the user meant to (the statement
  // failed, or the user chose to fix the rule text): the editor opens again with them.
  const std::optional<ProcessRule>& Unsaved() const { return m_unsaved; }

 private:
  void ProcessCaptureTick();
  ProcessRule FieldsAsRule() const;
  void SaveNewProcessRule();
  void SaveChangedProcessRule();
  bool RuleTextAccepted();

  App& m_app;
  EditorOpening m_opening;
  ProcessEditorView* m_view = nullptr;
  bool m_capturing = false;
  ProcessRule m_opened;  // the selected rule as it was when the editor opened (modify mode)
  std::string m_record;  // its record number; "" when no row was selected
  std::optional<ProcessRule> m_carried;
  std::optional<ProcessRule> m_unsaved;
};

// The save-time check's question for rule-text entries that name no process.
std::string NamelessEntriesQuestion(const std::vector<std::string>& entries);

// "添加数据" and "修改信息": hide the main window and run the editor modally.
void OpenProcessRuleEditor(App& app, const std::string& mode);
// The tray's "残留进程-添加": a main window hidden before stays hidden afterwards.
void AddProcessRuleFromTray(App& app);

}  // namespace vantrel
