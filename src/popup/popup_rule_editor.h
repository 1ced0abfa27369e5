#pragma once
// The pop-up rule editor " 弹窗信息 1.0.4": capture a window by dragging, choose close or
// hide, try it, and on closing store the rule.
#include <string>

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
#include "popup/popup_texts.h"
#include "popup/window_guard.h"
#include "storage/rule_store.h"
#include "storage/rules.h"

namespace vantrel {

const char* PictureHelp(PopupPicture picture);

struct PopupEditorPorts {
  Dialogs& dialogs;
  MainView& view;
  const PointerWindows& pointer;
  const WindowLookup& windowLookup;
  WindowActions& windowActions;
  const Processes& processes;
  EventLoop& eventLoop;
  const FileSystem& files;
  const IconPictures& icons;
  const WindowGuard& guard;
};

// Where a saved rule goes and what the test button follows.
struct PopupEditorShared {
  RuleStore& store;
  RuleListReload& lists;
  const bool& forceCloseOn;
};

class PopupRuleEditor final : public PopupEditorEvents {
 public:
  // In modify mode `opened` is the selected rule of 弹窗拦截列表, copied now, record number
  // included (none: no row was selected, and a save fails). An editor whose save failed is
  // run again as it is, showing what it held.
  PopupRuleEditor(PopupEditorPorts ports, PopupEditorShared shared, const PopupRule* opened, EditorOpening opening);

  const EditorOpening& Opening() const { return m_session.Opening(); }

  // Runs the editor window, again after a failed save, until the rule is stored or given up.
  void Run(EditorWindows& windows);

  void OnCreated(PopupEditorView& view) override;
  void OnIconPress(bool left) override;
  void OnIconRelease() override;
  void OnTick() override;
  void OnPicturePress(PopupPicture picture, bool left) override;
  void OnSizeButtonPress(bool left) override;
  void OnTestPress(bool left) override;
  void OnMatchChosen(PopupMatchChoice choice) override;
  void OnSourceOnlyChanged(bool on) override;
  void OnSizeOnlyChanged(bool on) override { SetSizeOnly(on); }
  void OnTitleTyped() override;
  void OnRecount() override { ShowMatchCount(); }
  void OnClosing() override;

 private:
  static RuleSaveOutcomes SaveOutcomes(const PopupEditorPorts& ports, const PopupEditorShared& shared);
  void LoadRuleIntoEditor();
  void ShowRule(const PopupRule& rule);
  void PollCapturedWindow();
  void TestInterception();
  void RunTest();
  void SetAction(PopupAction action);
  void SetCaptureMode(const char* mode);
  void SetMatch(MatchKind match);
  void SetSizeOnly(bool on);
  void ShowMatchCount();
  PopupRule FieldsAsRule() const;
  bool ManyProgramsAccepted(const PopupRule& rule);
  bool SentBackToNarrow(const PopupRule& rule);
  void SaveNew(const PopupRule& rule);
  void SaveChanged(const PopupRule& rule);

  PopupEditorPorts m_ports;
  PopupEditorShared m_shared;
  RuleEditingSession<PopupRule, PopupEditorView> m_session;
  PopupEditorView* m_view = nullptr;
  std::optional<PopupRule> m_loaded;  // the rule as opened in modify mode, for change detection
  std::optional<PopupRule> m_declined;  // sent back by "否" to the question about several programs
  MatchKind m_match = MatchKind::kExact;
  bool m_sourceOnly = false;
  // "仅限此大小", and the size it limits the rule to: as captured, or as the opened rule had
  // it ("" before either). A cleared box stores "0 x 0", any size.
  bool m_sizeOnly = true;
  std::string m_size;
  // The title as captured or loaded: what the title box shows again when a pattern typed
  // into it is given up for another kind.
  std::string m_title;
  std::uint64_t m_ticks = 0;  // capture ticks begun, to tell an older tick that a newer one ran
};

}  // namespace vantrel
