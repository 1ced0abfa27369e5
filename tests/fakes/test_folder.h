#pragma once
// A temporary folder of the running test's own: named by the test and the process, so
// test processes that run side by side, from this tree or from another checkout on the
// same machine, never share one.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

namespace vantrel::fakes {

inline std::filesystem::path TestFolder(const std::string& prefix) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (prefix + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
}

// A test with a rules file of its own in its own folder, removed afterwards.
class DatabaseFolderTest : public ::testing::Test {
 protected:
  explicit DatabaseFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}
  void SetUp() override {
    m_folder = TestFolder(m_prefix);
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  std::string Path() const { return (m_folder / "rules.mdb").string(); }
  std::string m_prefix;
  std::filesystem::path m_folder;
};

}  // namespace vantrel::fakes
