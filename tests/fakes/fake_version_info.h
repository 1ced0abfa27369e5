#pragma once
// Version resources by path, as a test sets them; a path never set has none.
#include <map>
#include <string>
#include <vector>

#include "platform/version_info.h"

namespace vantrel {

class FakeVersionInfo : public VersionInfo {
 public:
  void SetFileDescription(const std::string& path, const std::string& description) {
    m_descriptions[path] = description;
  }

  std::string FileDescription(const std::string& path) const override {
    m_asked.push_back(path);
    const auto found = m_descriptions.find(path);
    return found != m_descriptions.end() ? found->second : std::string();
  }

  // Every path asked for, in order.
  const std::vector<std::string>& Asked() const { return m_asked; }

 private:
  std::map<std::string, std::string> m_descriptions;
  mutable std::vector<std::string> m_asked;
};

}  // namespace vantrel
