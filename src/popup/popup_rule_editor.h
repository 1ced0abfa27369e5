#pragma once
// The pop-up rule editor " 弹窗信息 1.0.4": capture a window by dragging, choose close or
// hide, try it, and on closing store the rule.
#include <optional>
#include <string>

#include "common/editor_opening.h"
#include "common/logic_ports.h"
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

  const EditorOpening& Opening() const { return m_opening; }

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
  void SetAction(PopupAction action);
  void ShowRule(const PopupRule& rule);
  void SetCaptureMode(const char* mode);
  PopupRule FieldsAsRule() const;
  void SaveNew();
  void SaveChanged();

  PopupEditorPorts m_ports;
  PopupEditorShared m_shared;
  EditorOpening m_opening;
  PopupEditorView* m_view = nullptr;
  bool m_capturing = false;
  std::optional<PopupRule> m_loaded;  // the rule as opened in modify mode, for change detection
  std::optional<PopupRule> m_carried;
  std::optional<PopupRule> m_unsaved;
};

}  // namespace vantrel
