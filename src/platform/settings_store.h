#pragma once
// The settings file (section "kqx") and the Run value for autostart.
#include <optional>
#include <string>

namespace vantrel {

class SettingsFile {
 public:
  virtual ~SettingsFile() = default;
  // nullopt when the file or the key is missing.
  virtual std::optional<std::string> Read(const std::string& path, const std::string& key) const = 0;
  virtual bool Write(const std::string& path, const std::string& key, const std::string& value) = 0;
  // Keeps the folder the settings and rules are in where the uninstaller reads it (the user's
  // registry): it then removes the folder this program used, not one it guesses.
  virtual bool RecordFolder(const std::string& folder) = 0;
};

// The value "Vantrel" under the Run key of the machine (HKEY_LOCAL_MACHINE) or of the
// user (HKEY_CURRENT_USER). A standard user may write only the second.
enum class RunKey { kMachine, kUser };

class AutostartRegistry {
 public:
  virtual ~AutostartRegistry() = default;
  virtual bool ValueExists(RunKey key) const = 0;
  // The value's data; nullopt when it is not there.
  virtual std::optional<std::string> ReadValue(RunKey key) const = 0;
  virtual bool WriteValue(RunKey key, const std::string& data) = 0;
  // False when the value could not be deleted or was not there.
  virtual bool DeleteValue(RunKey key) = 0;
};

}  // namespace vantrel
