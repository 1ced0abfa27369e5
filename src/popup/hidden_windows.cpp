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

bool HiddenWindows::StillTheSame(WindowHandle window, std::uint32_t processId, const std::string& className) const {
  return m_ports.windowLookup.Exists(window) && m_ports.windowInspection.ProcessId(window) == processId &&
         m_ports.windowInspection.ClassName(window) == className;
}

void HiddenWindows::NoteHidden(WindowHandle window, RecordId rule) {
  if (window == 0) return;
  const WindowInspection& inspect = m_ports.windowInspection;
  HiddenWindow entry{window, rule, inspect.ProcessId(window), inspect.ClassName(window),
                     KeptTitle(inspect.Title(window)), KeptProgram(m_ports.programs.ProgramOf(window))};
  // Hidden again (shown meanwhile by its own program): one entry, now the newest.
  std::erase_if(m_hidden, [&](const HiddenWindow& old) { return old.window == window; });
  m_hidden.insert(m_hidden.begin(), std::move(entry));
  if (m_hidden.size() > kHiddenWindowsKept) m_hidden.resize(kHiddenWindowsKept);
}

std::vector<HiddenWindow> HiddenWindows::List(std::size_t limit) {
  std::erase_if(m_hidden,
                [&](const HiddenWindow& entry) { return !StillTheSame(entry.window, entry.processId, entry.className); });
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
  // The list the user chose from may be older than a pass that ran while the menu was open.
  const auto at = std::find_if(m_hidden.begin(), m_hidden.end(), [&](const HiddenWindow& known) {
    return known.window == entry.window && known.processId == entry.processId && known.className == entry.className;
  });
  if (at == m_hidden.end()) return false;
  const HiddenWindow known = *at;
  m_hidden.erase(at);
  if (!StillTheSame(known.window, known.processId, known.className)) return false;
  // Exemptions of windows that died meanwhile go now, so the list stays as long as the
  // number of windows given back that still live.
  std::erase_if(m_exempt, [&](const Identity& old) {
    return !StillTheSame(old.window, old.processId, old.className) ||
           (old.window == known.window && old.rule == known.rule);
  });
  m_exempt.push_back({known.window, known.rule, known.processId, known.className});
  m_ports.givenBack.OnGivenBack(known.window);
  m_ports.windowActions.ShowAsync(known.window);
  m_ports.log.AppendLogLine(text::kLogPopupRestored + ShownWindowTitle(m_ports.windowInspection.Title(known.window)));
  return true;
}

std::size_t HiddenWindows::RestoreAll() {
  std::size_t restored = 0;
  for (const HiddenWindow& entry : List())
    if (Restore(entry)) ++restored;
  return restored;
}

std::size_t HiddenWindows::RestoreRule(RecordId rule) {
  std::size_t restored = 0;
  for (const HiddenWindow& entry : List())
    if (entry.rule == rule && Restore(entry)) ++restored;
  return restored;
}

bool HiddenWindows::Exempted(WindowHandle window, RecordId rule) {
  if (m_exempt.empty()) return false;  // every pass asks: nothing to read while none was given back
  const auto at = std::find_if(m_exempt.begin(), m_exempt.end(),
                               [&](const Identity& e) { return e.window == window && e.rule == rule; });
  if (at == m_exempt.end()) return false;
  if (StillTheSame(at->window, at->processId, at->className)) return true;
  m_exempt.erase(at);  // a new window under the old handle: the rule treats it as any other
  return false;
}

std::string HiddenWindowLabel(const HiddenWindow& entry) {
  std::string label = MenuText(ShownWindowTitle(entry.title), kLabelTitleCharacters);
  const std::string_view program = FileNameOfPath(entry.program);
  if (!program.empty()) label += text::kLabelProgramJoin + MenuText(std::string(program), kLabelTitleCharacters);
  return label;
}

}  // namespace vantrel
