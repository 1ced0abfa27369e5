#pragma once
// The settings file (section "kqx") and the machine's Run value for autostart.
#include <optional>
#include <string>

namespace vantrel {

class SettingsFile {
 public:
  virtual ~SettingsFile() = default;
  // nullopt when the file or the key is missing.
  virtual std::optional<std::string> Read(const std::string& path, const std::string& key) const = 0;
  virtual bool Write(const std::string& path, const std::string& key, const std::string& value) = 0;
};

class AutostartRegistry {
 public:
  virtual ~AutostartRegistry() = default;
  virtual bool ValueExists() const = 0;
  virtual bool WriteValue(const std::string& data) = 0;
  virtual bool DeleteValue() = 0;
};

}  // namespace vantrel
