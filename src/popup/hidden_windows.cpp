#include "popup/hidden_windows.h"

#include <algorithm>

#include "platform/process_names.h"
#include "popup/popup_texts.h"

namespace vantrel {

namespace {

// Long enough to tell windows apart, short enough that the menu stays on the screen.
constexpr std::size_t kLabelTitleCharacters = 40;

// At most `characters` UTF-8 characters of the text, "…" added when it was cut; tabs and
// line breaks as blanks, since a menu would read a tab as its shortcut column.
std::string MenuText(const std::string& text, std::size_t characters) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (count == characters) return out + text::kLabelCut;
    if (lead < 0x20 || lead == 0x7F) out += ' ';
    else out.append(text, i, std::min(length, text.size() - i));
    i += length;
    ++count;
  }
  return out;
}

std::string ShownWindowTitle(const std::string& title) { return title.empty() ? text::kUnknownTitle : title; }

// The first `characters` UTF-8 characters of the text, cut at a character's start.
std::string FirstCharacters(const std::string& text, std::size_t characters) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < characters; ++count) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

std::string KeptTitle(const std::string& title) { return FirstCharacters(title, kHiddenTitleCharactersKept); }

std::string KeptProgram(std::string program) {
  if (program.size() <= kHiddenProgramBytesKept) return program;
  return std::string(FileNameOfPath(program).substr(0, kHiddenProgramBytesKept));
}

}  // namespace

bool HiddenWindows::StillTheSame(WindowHandle window, std::uint32_t processId, std::uint64_t creationTime,
                                 const std::string& className) const {
  return m_ports.windowLookup.Exists(window) && m_ports.windowInspection.ProcessId(window) == processId &&
         m_ports.windowInspection.ClassName(window) == className &&
         m_ports.processes.CreationTime(processId) == creationTime;
}

void HiddenWindows::Attach(HiddenWindowStore& store, const PopupRules& rules) {
  m_store = &store;
  m_rules = &rules;
  const std::optional<std::vector<HiddenWindowRow>> rows = store.LoadHiddenWindows(2 * kHiddenWindowsKept);
  if (!rows) return;
  std::vector<Identity> exempt;
  for (const HiddenWindowRow& row : *rows) {
    if (!StillTheSame(row.window, row.processId, row.creationTime, row.className)) continue;
    if (row.restored) {
      exempt.push_back({row.window, row.rule, row.processId, row.creationTime, row.className});
      continue;
    }
    // Anything this run has hidden already is newer than the stored record.
    const bool known = std::any_of(m_hidden.begin(), m_hidden.end(),
                                   [&](const HiddenWindow& entry) { return entry.window == row.window; });
    if (known || m_hidden.size() == kHiddenWindowsKept) continue;
    m_hidden.push_back({row.window, row.rule, row.processId, row.creationTime, row.className, KeptTitle(row.title),
                        KeptProgram(row.program)});
  }
  m_exempt.insert(m_exempt.begin(), exempt.begin(), exempt.end());
  // Nothing is marked to be written: a second instance, which reads the record and ends,
  // must not write back an older record over the running one's.
  DropExemptionsOfDeletedRules();
  if (m_exempt.size() > kHiddenWindowsKept)
    m_exempt.erase(m_exempt.begin(), m_exempt.end() - static_cast<std::ptrdiff_t>(kHiddenWindowsKept));
}

// A rule that is gone never acts again: what it was kept off goes with it. (The windows it
// hid stay on offer: the user may still want them back.)
bool HiddenWindows::DropExemptionsOfDeletedRules() {
  if (m_rules == nullptr || m_exempt.empty()) return false;
  if (m_revisionChecked && m_checkedRevision == m_rules->Revision()) return false;
  m_checkedRevision = m_rules->Revision();
  m_revisionChecked = true;
  const std::size_t before = m_exempt.size();
  std::erase_if(m_exempt, [&](const Identity& e) {
    return std::none_of(m_rules->All().begin(), m_rules->All().end(),
                        [&](const PopupRule& rule) { return rule.record == e.rule; });
  });
  return m_exempt.size() != before;
}

std::vector<HiddenWindowRow> HiddenWindows::Rows() const {
  std::vector<HiddenWindowRow> rows;
  rows.reserve(m_hidden.size() + m_exempt.size());
  for (const HiddenWindow& entry : m_hidden)
    rows.push_back({entry.window, entry.rule, entry.processId, entry.creationTime, entry.className, entry.title,
                    entry.program, false});
  for (const Identity& e : m_exempt)
    rows.push_back({e.window, e.rule, e.processId, e.creationTime, e.className, "", "", true});
  return rows;
}

void HiddenWindows::SaveIfChanged() {
  if (m_store == nullptr) return;
  if (DropExemptionsOfDeletedRules()) m_changed = true;
  if (!m_changed) return;
  if (m_store->SaveHiddenWindows(Rows())) m_changed = false;
}

void HiddenWindows::NoteHidden(WindowHandle window, RecordId rule) {
  if (window == 0) return;
  const WindowInspection& inspect = m_ports.windowInspection;
  const std::uint32_t processId = inspect.ProcessId(window);
  HiddenWindow entry{window,
                     rule,
                     processId,
                     m_ports.processes.CreationTime(processId),
                     inspect.ClassName(window),
                     KeptTitle(inspect.Title(window)),
                     KeptProgram(m_ports.programs.ProgramOf(window))};
  // Hidden again (shown meanwhile by its own program): one entry, now the newest.
  std::erase_if(m_hidden, [&](const HiddenWindow& old) { return old.window == window; });
  m_hidden.insert(m_hidden.begin(), std::move(entry));
  if (m_hidden.size() > kHiddenWindowsKept) m_hidden.resize(kHiddenWindowsKept);
  m_changed = true;
}

std::vector<HiddenWindow> HiddenWindows::List(std::size_t limit) {
  const std::size_t before = m_hidden.size();
  std::erase_if(m_hidden, [&](const HiddenWindow& entry) {
    return !StillTheSame(entry.window, entry.processId, entry.creationTime, entry.className);
  });
  if (m_hidden.size() != before) m_changed = true;
  std::vector<HiddenWindow> list;
  for (HiddenWindow& entry : m_hidden) {
    if (list.size() == limit) break;
    if (m_ports.windowLookup.IsVisible(entry.window)) continue;
    entry.title = KeptTitle(m_ports.windowInspection.Title(entry.window));
    list.push_back(entry);
  }
  return list;
}

bool HiddenWindows::Restore(const HiddenWindow& entry) {
  const bool restored = RestoreOne(entry);
  SaveIfChanged();
  return restored;
}

bool HiddenWindows::RestoreOne(const HiddenWindow& entry) {
  // The list the user chose from may be older than a pass that ran while the menu was open.
  const auto at = std::find_if(m_hidden.begin(), m_hidden.end(), [&](const HiddenWindow& known) {
    return known.window == entry.window && known.processId == entry.processId &&
           known.creationTime == entry.creationTime && known.className == entry.className;
  });
  if (at == m_hidden.end()) return false;
  const HiddenWindow known = *at;
  m_hidden.erase(at);
  m_changed = true;
  if (!StillTheSame(known.window, known.processId, known.creationTime, known.className)) return false;
  // Exemptions of windows that died meanwhile go now, so the list stays as long as the
  // number of windows given back that still live.
  std::erase_if(m_exempt, [&](const Identity& old) {
    return !StillTheSame(old.window, old.processId, old.creationTime, old.className) ||
           (old.window == known.window && old.rule == known.rule);
  });
  m_exempt.push_back({known.window, known.rule, known.processId, known.creationTime, known.className});
  m_revisionChecked = false;  // its rule may be one deleted since the last check
  if (m_exempt.size() > kHiddenWindowsKept) m_exempt.erase(m_exempt.begin());
  m_ports.givenBack.OnGivenBack(known.window);
  m_ports.windowActions.ShowAsync(known.window);
  m_ports.log.AppendLogLine(text::kLogPopupRestored + ShownWindowTitle(m_ports.windowInspection.Title(known.window)));
  return true;
}

std::size_t HiddenWindows::RestoreAll() {
  std::size_t restored = 0;
  for (const HiddenWindow& entry : List())
    if (RestoreOne(entry)) ++restored;
  SaveIfChanged();
  return restored;
}

std::size_t HiddenWindows::RestoreRule(RecordId rule) {
  std::size_t restored = 0;
  for (const HiddenWindow& entry : List())
    if (entry.rule == rule && RestoreOne(entry)) ++restored;
  SaveIfChanged();
  return restored;
}

bool HiddenWindows::Exempted(WindowHandle window, RecordId rule) {
  if (m_exempt.empty()) return false;  // every pass asks: nothing to read while none was given back
  const auto at = std::find_if(m_exempt.begin(), m_exempt.end(),
                               [&](const Identity& e) { return e.window == window && e.rule == rule; });
  if (at == m_exempt.end()) return false;
  if (StillTheSame(at->window, at->processId, at->creationTime, at->className)) return true;
  m_exempt.erase(at);  // a new window under the old handle: the rule treats it as any other
  m_changed = true;
  return false;
}

std::string HiddenWindowLabel(const HiddenWindow& entry) {
  std::string label = MenuText(ShownWindowTitle(entry.title), kLabelTitleCharacters);
  const std::string_view program = FileNameOfPath(entry.program);
  if (!program.empty()) label += text::kLabelProgramJoin + MenuText(std::string(program), kLabelTitleCharacters);
  return label;
}

}  // namespace vantrel
