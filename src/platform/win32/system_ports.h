/*
 * Declares the Win32 classes behind the platform ports named in the includes. Each class is final
 * and only overrides its port's methods, so the logic reaches Windows through those interfaces
 * alone. Only the instance marker holds state: the event handle it owns lives as long as the
 * object.
 */
#pragma once
// The Win32 adapters of the small ports: message boxes, files, clock, instance marker,
// the program's own process and version resources.
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/instance_marker.h"
#include "platform/own_process.h"
#include "platform/version_info.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

class Win32Dialogs final : public Dialogs {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  bool Ask(const std::string& text) override;
  void Beep() override;
};

// Every query here is const except MakePrivateDirectory, which changes the disk.
class Win32FileSystem final : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) const override;
  bool FileExists(const std::string& path) const override;
  bool MakePrivateDirectory(const std::string& path) override;
  std::string LocalAppDataFolder() const override;
  // The drive questions take a single letter, not a path, so the caller extracts the drive itself.
  bool IsNetworkDrive(char driveLetter) const override;
  DriveKind KindOfDrive(char driveLetter) const override;
};

class Win32Clock final : public Clock {
 public:
  LocalTime Now() const override;
  bool Uses24HourClock() const override;
  std::uint64_t TickCount() const override;
};

// The marker keeps m_event after Claim, so the object must live as long as the claim is meant to
// hold.
class Win32InstanceMarker final : public InstanceMarker {
 public:
  InstanceClaim Claim(const std::string& name) override;
  bool AskRunningInstanceToShow() override;

 private:
  UniqueKernelHandle m_event;  // kept open until the process ends: its existence is the mark
};

// Exit and ExitNow are separate overrides, so the port offers two ways of ending the process.
class Win32OwnProcess final : public OwnProcess {
 public:
  std::string CommandLine() const override;
  std::string ExecutablePath() const override;
  std::uint32_t ProcessId() const override;
  bool IsUserAdmin() const override;
  bool IsElevated() const override;
  bool ProgramFolderIsProtected() const override;
  bool RelaunchElevated() override;
  void Exit() override;
  void ExitNow() override;
};

class Win32VersionInfo final : public VersionInfo {
 public:
  // Takes any path, so it can read the description of a file other than this program.
  std::string FileDescription(const std::string& path) const override;
};

}  // namespace vantrel::win32
