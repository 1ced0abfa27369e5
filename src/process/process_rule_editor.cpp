#include "process/process_rule_editor.h"

#include <utility>

#include "common/rule_files.h"
#include "common/statement_failure.h"
#include "common/window_picker.h"
#include "platform/path_kinds.h"
#include "platform/process_names.h"
#include "platform/process_queries.h"
#include "platform/protected_processes.h"
#include "storage/child_entries.h"
#include "storage/rule_values.h"

namespace vantrel {

ProcessRuleEditor::ProcessRuleEditor(ProcessEditorPorts ports, ProcessEditorShared shared, const ProcessRule* opened,
                                     EditorOpening opening)
    : m_ports(ports),
      m_shared(shared),
      m_session({.dialogs = ports.dialogs, .view = ports.view}, opening, SaveOutcomes(ports, shared)) {
  if (m_session.Modifying() && opened != nullptr) m_opened = *opened;
}

void ProcessRuleEditor::OnCreated(ProcessEditorView& view) {
  m_view = &view;
  const std::optional<ProcessRule> carried = m_session.Begin(view);  // run again
  if (!carried && !m_session.Modifying()) return;  // add mode starts empty
  const ProcessRule& shown = carried ? *carried : m_opened;
  m_view->SetField(ProcessField::进程窗口标题, shown.title);
  m_view->SetField(ProcessField::进程窗口名称, shown.processName);
  m_view->SetField(ProcessField::进程规则文本, shown.ruleText);
  m_view->SetField(ProcessField::进程窗口路径, shown.path);
  m_childPaths = shown.childPaths;
  ReadChildren();
}

void ProcessRuleEditor::OnIconPress() { m_session.StartCapture(); }

// The tree is read once the capture ends, not at every tick: a drag crosses many windows.
// A release that comes inside a tick (its path query dispatches messages) waits for that
// tick to write the main program's name, which the tree is read for.
void ProcessRuleEditor::OnIconRelease() {
  const bool captured = m_session.Capturing();
  m_session.StopCapture();
  if (!captured) return;
  if (m_ticksRunning > 0) m_childrenPending = true;
  else ReadChildren();
}

void ProcessRuleEditor::OnRefreshChildren() { ReadChildren(); }

// The tree of the captured process, else of the first process of the main program's name
// (a rule opened to be changed, or a name typed): one snapshot, and each process's path
// and description read once.
void ProcessRuleEditor::ReadChildren() {
  m_children.clear();
  const std::string mainName = m_view->Field(ProcessField::进程窗口名称);
  if (!mainName.empty()) {
    const std::vector<ProcessEntry> snapshot = m_ports.processes.Snapshot();
    std::uint32_t root = 0;
    for (const ProcessEntry& entry : snapshot)
      if (ProcessNamesEqual(entry.exeName, mainName, false) && (root == 0 || entry.processId == m_capturedProcessId))
        root = entry.processId;
    const std::string windows = m_ports.processes.WindowsDirectory();
    for (const TreeProcess& node : DescendantsOf(snapshot, root)) {
      ChildCandidate child;
      child.processId = node.process.processId;
      child.name = node.process.exeName;
      child.depth = node.depth;
      child.path = GetProcessImagePath(m_ports.processes, child.processId);
      if (!child.path.empty() && MayOpenToShow(child.path, &m_ports.files))
        child.description = m_ports.versions.FileDescription(child.path);
      child.isProtected = IsProtectedProcess(child.processId, child.name, child.path, windows, 0);
      m_children.push_back(std::move(child));
    }
  }
  ShowChildren();
}

void ProcessRuleEditor::ShowChildren() {
  m_view->ShowChildren(ChildRows(m_children, m_view->Field(ProcessField::进程规则文本), m_childPaths));
}

// A tick adds the child's entry, limited to the path it was seen at; a clear takes every
// entry of its name out, typed ones too, as the row stands for the name.
void ProcessRuleEditor::OnChildPicked(std::size_t row, bool picked) {
  if (row < m_children.size()) {
    const ChildCandidate& child = m_children[row];
    std::string ruleText = m_view->Field(ProcessField::进程规则文本);
    if (picked && !child.isProtected) {
      ruleText = WithChildEntry(ruleText, EntryLabel(child), child.name);
      SetChildPath(m_childPaths, child.name, child.path);
    } else if (!picked) {
      ruleText = WithoutChildEntries(ruleText, child.name);
      SetChildPath(m_childPaths, child.name, "");
    }
    m_view->SetField(ProcessField::进程规则文本, ruleText);
  }
  ShowChildren();
}

// Only a listed child has a limit to set; a path that could not be read limits nothing.
void ProcessRuleEditor::OnChildLimited(std::size_t row, bool limited) {
  if (row < m_children.size()) {
    const ChildCandidate& child = m_children[row];
    if (RuleTextLists(m_view->Field(ProcessField::进程规则文本), child.name))
      SetChildPath(m_childPaths, child.name, limited ? child.path : "");
  }
  ShowChildren();
}

void ProcessRuleEditor::OnTick() {
  if (m_session.Capturing()) ProcessCaptureTick();
}

// The window directly under the cursor, no ancestor walk; empty results stay empty. The
// path query dispatches messages, so a release or a nested tick may run inside it: after a
// release this tick finishes writing its own values in order; after a nested tick, which
// read the pointer later and wrote every field, it stops rather than mix its values in.
void ProcessRuleEditor::ProcessCaptureTick() {
  ++m_ticksRunning;
  WriteCapturedFields();
  if (--m_ticksRunning == 0 && std::exchange(m_childrenPending, false)) ReadChildren();
}

void ProcessRuleEditor::WriteCapturedFields() {
  const ProcessEditorPorts& ports = m_ports;
  const std::uint64_t tick = ++m_ticks;
  m_view->SetField(ProcessField::进程窗口句柄, std::to_string(WindowUnderCursor(ports.pointer, ports.windowLookup)));
  const WindowHandle window = WindowHandleFromText(m_view->Field(ProcessField::进程窗口句柄));
  m_view->SetField(ProcessField::进程窗口标题, ports.pointer.WindowText(window));
  const std::string path = GetWindowImagePath(ports.processes, ports.eventLoop, window);
  if (tick != m_ticks) return;
  m_view->SetField(ProcessField::进程窗口路径, path);
  const std::string name = GetTopWindowProcessName(ports.windowInspection, ports.processes, window);
  m_view->SetField(ProcessField::进程窗口名称, name);
  m_capturedProcessId = name.empty() ? 0 : ports.windowInspection.ProcessId(window);
  m_view->SetExecutableIcon(RuleFileIcon(ports.files, ports.icons, path));
}

ProcessRule ProcessRuleEditor::FieldsAsRule() const {
  ProcessRule rule =
      MakeProcessRule(m_view->Field(ProcessField::进程窗口标题), m_view->Field(ProcessField::进程窗口名称),
                      m_view->Field(ProcessField::进程规则文本), m_view->Field(ProcessField::进程窗口路径), m_opened.record);
  rule.childPaths = PathsOfListedChildren(m_childPaths, rule.ruleText);
  return rule;
}

void ProcessRuleEditor::Run(EditorWindows& windows) {
  m_session.RunUntilSettled([&] { windows.RunProcessEditor(*this); });
}

void ProcessRuleEditor::OnClosing() {
  m_session.Close();
  if (m_session.Modifying()) SaveChangedProcessRule();
  else SaveNewProcessRule();
}

// A main program captured but no rule text typed: closing would drop the capture
// silently, so the user chooses between giving it up and going back to type the text.
bool ProcessRuleEditor::CaptureGivenUp() {
  const std::string name = m_view->Field(ProcessField::进程窗口名称);
  if (name.empty() || name == m_opened.processName || !m_view->Field(ProcessField::进程规则文本).empty()) return true;
  if (m_ports.dialogs.Ask(text::kAskGiveUpCapture)) return true;
  m_session.KeepForNextRun(FieldsAsRule());
  return false;
}

// Once stored the list is read again; a failure is told as every failed statement is.
RuleSaveOutcomes ProcessRuleEditor::SaveOutcomes(const ProcessEditorPorts& ports, const ProcessEditorShared& shared) {
  return {[&lists = shared.lists] { lists.LoadProcessRules(); },
          FailedStatementReport(ports.dialogs, shared.store.Database())};
}

void ProcessRuleEditor::SaveNewProcessRule() {
  if (!CaptureGivenUp()) return;
  if (m_view->Field(ProcessField::进程窗口名称).empty() || m_view->Field(ProcessField::进程规则文本).empty()) return;
  if (m_view->Field(ProcessField::进程窗口标题).empty()) m_view->SetField(ProcessField::进程窗口标题, text::kUnknownProgramTitle);
  if (m_view->Field(ProcessField::进程窗口路径).empty()) m_view->SetField(ProcessField::进程窗口路径, text::kUnknownProgramPath);
  if (!RuleTextAccepted()) return;
  m_session.Save(text::kAskAddProcessRule, text::kAddRuleFailed, FieldsAsRule(),
                 [this](const ProcessRule& added) { return m_shared.store.Add(added); });
}

void ProcessRuleEditor::SaveChangedProcessRule() {
  if (!CaptureGivenUp()) return;
  const ProcessRule rule = FieldsAsRule();
  if (rule.processName.empty() || rule.ruleText.empty()) return;
  if (rule.SameRule(m_opened)) return;
  if (!RuleTextAccepted()) return;
  m_session.Save(text::kAskChangeProcessRule, text::kChangeRuleFailed, rule,
                 [this](const ProcessRule& changed) { return m_shared.store.Change(changed); });
}

// A text past the entries' limit or with an empty entry is never stored: the user fixes it
// or gives the edit up. An entry without a process name ends nothing, and the rule then
// does nothing for it: the user hears which and how a rule text is written, and chooses to
// fix it or save anyway.
bool ProcessRuleEditor::RuleTextAccepted() {
  const std::string ruleText = m_view->Field(ProcessField::进程规则文本);
  const std::string refused =
      RefusedRuleTextQuestion(m_view->Field(ProcessField::进程窗口名称), CheckRuleTextEntries(ruleText));
  if (!refused.empty()) {
    if (m_ports.dialogs.Ask(refused)) m_session.KeepForNextRun(FieldsAsRule());
    return false;
  }
  const std::vector<std::string> nameless = EntriesWithoutProcess(ruleText);
  if (nameless.empty() || m_ports.dialogs.Ask(NamelessEntriesQuestion(nameless))) return true;
  m_session.KeepForNextRun(FieldsAsRule());
  return false;
}

std::string NamelessEntriesQuestion(const std::vector<std::string>& entries) {
  std::string listed;
  for (const std::string& entry : entries)
    listed += (listed.empty() ? text::kNamelessFirstQuote : text::kNamelessNextQuote) + entry + text::kNamelessEndQuote;
  return text::kNamelessHead + listed + text::kNamelessTail + kRuleTextPattern + text::kNamelessExample;
}

std::string RefusedRuleTextQuestion(const std::string& processName, const RuleTextCheck& check) {
  switch (check.fault) {
    case RuleTextFault::kNone:
      return {};
    case RuleTextFault::kTooManyEntries:
      return processName + text::kRuleTextTooManyEntries + std::to_string(check.entries) + text::kRuleTextEntriesLimit +
             std::to_string(kMaxRuleTextEntries) + text::kRuleTextEntriesUnit + text::kRuleTextRefusedQuestion;
    case RuleTextFault::kEmptyEntry:
      return processName + text::kRuleTextEmptyEntry + text::kRuleTextRefusedQuestion;
  }
  return {};
}

}  // namespace vantrel
