#pragma once
// The Win32 adapters of the ports over other programs' windows and processes, the event
// loop, the settings file and the autostart value.
#include <unordered_map>

#include "platform/event_loop.h"
#include "platform/process_ports.h"
#include "platform/settings_store.h"
#include "platform/window_ports.h"

namespace vantrel::win32 {

class Win32Windows final : public WindowLookup, public WindowInspection, public WindowActions {
 public:
  WindowHandle FindTopWindow(const std::optional<std::string>& className, const std::optional<std::string>& title,
                             WindowHandle after) const override;
  std::vector<TopWindowName> TopWindowNames() const override;
  TopWindowName NameOf(WindowHandle window) const override;
  std::string FoldCase(const std::string& text) const override;
  std::optional<WindowRect> Rect(WindowHandle window) const override;
  bool Exists(WindowHandle window) const override;
  bool IsVisible(WindowHandle window) const override;

  std::uint32_t ProcessId(WindowHandle window) const override;
  std::uint32_t ThreadId(WindowHandle window) const override;
  std::string Title(WindowHandle window) const override;
  std::string ClassName(WindowHandle window) const override;
  std::vector<WindowInfo> TopWindows() const override;
  bool IsDesktopWindow(WindowHandle window) const override;

  void PostClose(WindowHandle window) override;
  void HideAsync(WindowHandle window) override;
  void ShowAsync(WindowHandle window) override;
  bool ForceClose(WindowHandle window) override;
  void Ping(WindowHandle window) override;
  bool Answered(WindowHandle window) override;
  void Activate(WindowHandle window) override;

  // The window's thread handled a ping: called back on this thread by the message loop.
  void NoteAnswer(WindowHandle window);

 private:
  std::unordered_map<WindowHandle, bool> m_pings;  // window → answered since its last ping
};

// The two ways of listing the processes, for the bench to compare: tool-help (no creation
// times), and one NtQuerySystemInformation call into `buffer` (false when it failed).
std::vector<ProcessEntry> ToolHelpSnapshot();
bool SystemCallSnapshot(std::vector<ProcessEntry>& entries, std::vector<unsigned char>& buffer);

class Win32Processes final : public Processes {
 public:
  std::vector<ProcessEntry> Snapshot() const override;
  bool Terminate(std::uint32_t processId, const std::string& exeName, std::uint64_t creationTime) override;
  std::string RawImagePath(std::uint32_t processId) const override;
  std::string RawWindowImagePath(WindowHandle window) const override;
  std::string FullImagePath(std::uint32_t processId) const override;
  std::uint64_t CreationTime(std::uint32_t processId) const override;
  std::string SystemDirectory() const override;
  std::string WindowsDirectory() const override;

 private:
  mutable std::vector<unsigned char> m_buffer;  // kept: the list is taken every second
};

class Win32EventLoop final : public EventLoop {
 public:
  void WaitDispatching(int milliseconds) override;
  void DispatchPending() override;
};

class Win32SettingsFile final : public SettingsFile {
 public:
  std::optional<std::string> Read(const std::string& path, const std::string& key) const override;
  bool Write(const std::string& path, const std::string& key, const std::string& value) override;
  bool RecordFolder(const std::string& folder) override;
};

class Win32AutostartRegistry final : public AutostartRegistry {
 public:
  bool ValueExists(RunKey key) const override;
  std::optional<std::string> ReadValue(RunKey key) const override;
  bool WriteValue(RunKey key, const std::string& data) override;
  bool DeleteValue(RunKey key) override;
};

}  // namespace vantrel::win32
