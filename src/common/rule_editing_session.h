#pragma once
// What both rule editors do around their fields: the drag capture, the run of the editor
// window, the question before a save, and the values kept for the next run when they were
// not stored although the user meant them to be. Each editor supplies how its rule is
// stored and its list reloaded; the session never reads a rule's fields.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/editor_opening.h"
#include "platform/dialogs.h"
#include "platform/main_view.h"

namespace vantrel {

struct RuleEditingPorts {
  Dialogs& dialogs;
  MainView& view;
};

// After an editor's statement: `stored` refills its list, `failed` tells the user why not
// with the operation's fixed text.
struct RuleSaveOutcomes {
  std::function<void()> stored;
  std::function<void(const char* failedText)> failed;
};

// `View` is the editor's widgets (BeginCapture, EndCapture); `Rule` what its fields make.
template <class Rule, class View>
class RuleEditingSession {
 public:
  RuleEditingSession(RuleEditingPorts ports, EditorOpening opening, RuleSaveOutcomes outcomes)
      : m_ports(ports), m_opening(opening), m_outcomes(std::move(outcomes)) {}

  const EditorOpening& Opening() const { return m_opening; }
  bool Modifying() const { return m_opening.mode == EditorMode::kModify; }

  // Hides the main window and runs the editor window (`runWindow` returns once it is
  // closed) until what the user meant to store is stored or given up: each run after the
  // first opens with the values the last one kept.
  void RunUntilSettled(const std::function<void()>& runWindow) {
    do {
      m_ports.view.SetVisible(false);
      runWindow();
    } while (m_unsaved);
  }

  // At the window's creation: the values to show again, when the last run kept them.
  std::optional<Rule> Begin(View& view) {
    m_view = &view;
    return std::exchange(m_unsaved, std::nullopt);
  }

  bool Capturing() const { return m_capturing; }
  void StartCapture() {
    m_capturing = true;
    m_view->BeginCapture();
  }
  void StopCapture() {
    if (!m_capturing) return;
    m_capturing = false;
    m_view->EndCapture();
  }

  // The window closes: a capture in progress stops with it (closed mid-drag), and the main
  // window shows again unless it was hidden when the editor opened from the tray.
  void Close() {
    StopCapture();
    if (!m_opening.keepMainHidden) m_ports.view.SetVisible(true);
  }

  // Asks `question`; on yes runs `store` on `rule`. When that fails the user hears why and
  // the editor opens again with `rule`.
  void Save(const std::string& question, const char* failedText, const Rule& rule,
            const std::function<bool(const Rule&)>& store) {
    if (!m_ports.dialogs.Ask(question)) return;
    if (store(rule)) {
      m_outcomes.stored();
      return;
    }
    m_outcomes.failed(failedText);
    KeepForNextRun(rule);
  }

  // Values the user meant to store but sent back to be fixed: the editor opens again with them.
  void KeepForNextRun(Rule rule) { m_unsaved = std::move(rule); }
  const std::optional<Rule>& Unsaved() const { return m_unsaved; }

 private:
  RuleEditingPorts m_ports;
  EditorOpening m_opening;
  RuleSaveOutcomes m_outcomes;
  View* m_view = nullptr;
  bool m_capturing = false;
  std::optional<Rule> m_unsaved;
};

}  // namespace vantrel
