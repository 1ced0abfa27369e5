#pragma once
// The program's own process: its command line, its executable, its rights and its end.
#include <cstdint>
#include <string>

namespace vantrel {

class OwnProcess {
 public:
  virtual ~OwnProcess() = default;
  virtual std::string CommandLine() const = 0;
  virtual std::string ExecutablePath() const = 0;
  virtual std::uint32_t ProcessId() const = 0;
  virtual bool IsUserAdmin() const = 0;
  // Whether this process runs with a full administrator token (an answer it cannot read
  // counts as elevated). What it loads may then run inside elevated programs.
  virtual bool IsElevated() const = 0;
  // Whether only the system and administrators can change the program's folder and its files
  // (an installation for all users). An installation for the user alone or a portable copy
  // can be changed by any program the user runs, so nothing elevated may start from it.
  virtual bool ProgramFolderIsProtected() const = 0;
  // Asks the shell for an elevated copy without arguments; true when it accepted.
  virtual bool RelaunchElevated() = 0;
  // Ends the process after the current handler returns (the message loop stops).
  virtual void Exit() = 0;
  // Ends the process at once, from inside any wait or modal loop it is called in; nothing
  // after the call runs. The tray icon must be taken out before.
  virtual void ExitNow() = 0;
};

}  // namespace vantrel
