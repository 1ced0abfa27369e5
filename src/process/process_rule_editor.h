#pragma once
// The process rule editor " 进程信息 1.0.2": capture a main program's window by dragging,
// type the rule text, and on closing store the rule.
#include <string>
#include <vector>

#include "common/editor_opening.h"
#include "common/logic_ports.h"
#include "common/rule_editing_session.h"
#include "platform/dialogs.h"
#include "platform/editor_windows.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/icon_pictures.h"
#include "platform/main_view.h"
#include "platform/pointer_windows.h"
#include "platform/process_ports.h"
#include "platform/version_info.h"
#include "process/child_picking.h"
#include "process/process_texts.h"
#include "storage/rule_store.h"
#include "storage/rule_text_limits.h"
#include "storage/rules.h"

namespace vantrel {

struct ProcessEditorPorts {
  Dialogs& dialogs;
  MainView& view;
  const PointerWindows& pointer;
  const WindowLookup& windowLookup;
  const WindowInspection& windowInspection;
  const Processes& processes;
  EventLoop& eventLoop;
  const FileSystem& files;
  const IconPictures& icons;
  const VersionInfo& versions;  // the file descriptions the list of children shows
};

// Where a saved rule goes.
struct ProcessEditorShared {
  RuleStore& store;
  RuleListReload& lists;
};

class ProcessRuleEditor final : public ProcessEditorEvents {
 public:
  // Fixed when it opens, as for the pop-up rule editor: in modify mode `opened` is the
  // selected rule of 进程列表, copied now, record number included (none: no row was
  // selected). An editor whose save failed or whose rule text was sent back to be fixed is
  // run again as it is, showing what it held.
  ProcessRuleEditor(ProcessEditorPorts ports, ProcessEditorShared shared, const ProcessRule* opened,
                    EditorOpening opening);

  const EditorOpening& Opening() const { return m_session.Opening(); }

  // Runs the editor window until what the user meant to store is stored or given up: a
  // failed save or a rule text sent back to be fixed opens it again with the same values.
  void Run(EditorWindows& windows);

  void OnCreated(ProcessEditorView& view) override;
  void OnIconPress() override;
  void OnIconRelease() override;
  void OnTick() override;
  void OnChildPicked(std::size_t row, bool picked) override;
  void OnChildLimited(std::size_t row, bool limited) override;
  void OnRefreshChildren() override;
  void OnClosing() override;

 private:
  void ReadChildren();
  void ShowChildren();
  static RuleSaveOutcomes SaveOutcomes(const ProcessEditorPorts& ports, const ProcessEditorShared& shared);
  void ProcessCaptureTick();
  void WriteCapturedFields();
  ProcessRule FieldsAsRule() const;
  void SaveNewProcessRule();
  void SaveChangedProcessRule();
  bool RuleTextAccepted();
  bool CaptureGivenUp();

  ProcessEditorPorts m_ports;
  ProcessEditorShared m_shared;
  RuleEditingSession<ProcessRule, ProcessEditorView> m_session;
  ProcessEditorView* m_view = nullptr;
  std::uint64_t m_ticks = 0;  // capture ticks begun, to tell an older tick that a newer one ran
  ProcessRule m_opened;  // the selected rule as it was when the editor opened (modify mode)
  // The process of the window the last capture tick read; 0 for none. Of two processes of
  // the main program's name, the list shows the tree of the one captured.
  std::uint32_t m_capturedProcessId = 0;
  std::vector<ChildCandidate> m_children;  // the list's rows, as last read
  int m_ticksRunning = 0;         // capture ticks begun and not yet finished (nested ones too)
  bool m_childrenPending = false;  // released inside a tick: the tree is read once it is done
  // The limits the rule will be saved with, of the children its text lists by then.
  ChildPaths m_childPaths;
};

// The save-time check's question for rule-text entries that name no process.
std::string NamelessEntriesQuestion(const std::vector<std::string>& entries);
// The question for a rule text that cannot be saved (too many entries, an empty one),
// naming the rule by its process name; "" when the text may be saved.
std::string RefusedRuleTextQuestion(const std::string& processName, const RuleTextCheck& check);

}  // namespace vantrel
