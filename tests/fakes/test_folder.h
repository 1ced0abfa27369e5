#pragma once
// A temporary folder of the running test's own: named by the test and the process, so
// test processes that run side by side, from this tree or from another checkout on the
// same machine, never share one.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vantrel::fakes {

inline std::filesystem::path TestFolder(const std::string& prefix) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (prefix + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
}

}  // namespace vantrel::fakes
