#pragma once
// Files and folders, paths in UTF-8 with backslashes as Windows writes them.
#include <string>

namespace vantrel {

// What the system's table of drive letters says a letter is (GetDriveTypeW).
enum class DriveKind {
  kNone,       // no such drive
  kFixed,      // a local disk
  kRemovable,  // a USB stick, a card
  kNetwork,    // mapped to a share
  kOptical,    // a CD or DVD drive
  kRamDisk,
  kUnknown,
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool IsDirectory(const std::string& path) const = 0;
  virtual bool FileExists(const std::string& path) const = 0;
  // A new folder that only the signed-in user, the system and the Administrators group may
  // enter, whatever the drive's root allows: on a drive where every user may write, another
  // user could otherwise plant rules that this user's Vantrel, elevated or not, obeys. Its
  // files inherit the same. Result ignored by start-up; false when it could not be made.
  virtual bool MakePrivateDirectory(const std::string& path) = 0;
  // The user's local application-data folder without a trailing backslash; "" when unknown.
  virtual std::string LocalAppDataFolder() const = 0;
  // Whether the drive (upper-case letter) is mapped to a network share. Asking costs no
  // network access; opening a file on it would.
  virtual bool IsNetworkDrive(char driveLetter) const = 0;
  // The kind of the drive (upper-case letter); asking opens nothing on it.
  virtual DriveKind KindOfDrive(char driveLetter) const = 0;
};

}  // namespace vantrel
