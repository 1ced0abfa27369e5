// The logic's folders include only folders below them: platform, then storage, then
// common, then popup and process side by side, then rulepacks (rules taken in from
// outside), then subscriptions (lists that keep such rules current), then app. A change that reaches upwards
// (a feature borrowing from the wiring, storage knowing a view) fails here, not in review.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir() { return fs::path(VANTREL_FIXTURES_DIR).parent_path().parent_path() / "src"; }

// A folder's level; folders of one level may not include each other.
const std::map<std::string, int> kLevels = {
    {"platform", 0}, {"storage", 1}, {"common", 2}, {"popup", 3}, {"process", 3}, {"rulepacks", 4},
    {"subscriptions", 5}, {"app", 6}};

// The top folder of every project include ("folder/file.h") in the file.
std::vector<std::string> IncludedFolders(const fs::path& file) {
  std::vector<std::string> folders;
  std::ifstream in(file);
  const std::string prefix = "#include \"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string target = line.substr(prefix.size());
    const std::size_t slash = target.find('/');
    if (slash != std::string::npos) folders.push_back(target.substr(0, slash));
  }
  return folders;
}

TEST(Layering, EachLogicFolderIncludesOnlyFoldersBelowIt) {
  ASSERT_TRUE(fs::is_directory(SourceDir())) << SourceDir();
  int filesRead = 0;
  for (const auto& [folder, level] : kLevels) {
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / folder)) {
      const fs::path& file = entry.path();
      if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
      // The Win32 adapters sit under platform but are the layer above the logic.
      if (fs::relative(file, SourceDir()).string().rfind("platform/win32", 0) == 0) continue;
      ++filesRead;
      for (const std::string& included : IncludedFolders(file)) {
        const auto found = kLevels.find(included);
        if (found == kLevels.end() || included == folder) continue;
        EXPECT_LT(found->second, level) << fs::relative(file, SourceDir()) << " includes " << included << "/";
      }
    }
  }
  EXPECT_GT(filesRead, 50) << "the source tree was not where it was looked for";
}

// The Win32 side talks to the logic only through the interfaces in platform (MainView,
// MainWindowEvents, the editor views): it includes nothing of the logic's folders.
TEST(Layering, ThePlatformIncludingItsWin32SideIncludesNoLogicFolder) {
  int filesRead = 0;
  for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / "platform")) {
    const fs::path& file = entry.path();
    if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
    ++filesRead;
    for (const std::string& included : IncludedFolders(file))
      EXPECT_TRUE(kLevels.find(included) == kLevels.end() || included == "platform")
          << fs::relative(file, SourceDir()) << " includes " << included << "/";
  }
  EXPECT_GT(filesRead, 40) << "the source tree was not where it was looked for";
}

}  // namespace
}  // namespace vantrel
