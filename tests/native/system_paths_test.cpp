#include <gtest/gtest.h>

#include "platform/system_paths.h"

namespace vantrel {
namespace {

TEST(PathForFileCalls, System32UnderWow64GoesThroughSysnative) {
  struct Case {
    const char* path;
    const char* windows;
    const char* expected;
  } cases[] = {
      {"C:\\Windows\\System32\\notepad.exe", "C:\\Windows", "C:\\Windows\\Sysnative\\notepad.exe"},
      {"C:\\Windows\\System32\\drivers\\etc\\hosts", "C:\\Windows", "C:\\Windows\\Sysnative\\drivers\\etc\\hosts"},
      // Letter case as the path gives it is kept outside the replaced folder name.
      {"c:\\WINDOWS\\system32\\CMD.EXE", "C:\\Windows", "c:\\WINDOWS\\Sysnative\\CMD.EXE"},
      {"C:/Windows/System32/notepad.exe", "C:\\Windows", "C:/Windows/Sysnative/notepad.exe"},
      {"C:\\Windows\\System32", "C:\\Windows", "C:\\Windows\\Sysnative"},
      {"C:\\Windows\\System32\\", "C:\\Windows\\", "C:\\Windows\\Sysnative\\"},
      {"\\\\?\\C:\\Windows\\System32\\a.exe", "C:\\Windows", "\\\\?\\C:\\Windows\\Sysnative\\a.exe"},
      {"D:\\WINNT\\System32\\服务.exe", "D:\\WINNT", "D:\\WINNT\\Sysnative\\服务.exe"},
      // Not the System32 folder of this Windows: unchanged.
      {"C:\\Windows\\SysWOW64\\notepad.exe", "C:\\Windows", "C:\\Windows\\SysWOW64\\notepad.exe"},
      {"C:\\Windows\\System32x\\a.exe", "C:\\Windows", "C:\\Windows\\System32x\\a.exe"},
      {"C:\\Windows\\System\\a.exe", "C:\\Windows", "C:\\Windows\\System\\a.exe"},
      {"C:\\Windows\\notepad.exe", "C:\\Windows", "C:\\Windows\\notepad.exe"},
      {"C:\\Windows2\\System32\\a.exe", "C:\\Windows", "C:\\Windows2\\System32\\a.exe"},
      {"D:\\Windows\\System32\\a.exe", "C:\\Windows", "D:\\Windows\\System32\\a.exe"},
      {"C:\\Program Files\\System32\\a.exe", "C:\\Windows", "C:\\Program Files\\System32\\a.exe"},
      {"C:\\Windows\\Sysnative\\a.exe", "C:\\Windows", "C:\\Windows\\Sysnative\\a.exe"},
      {"", "C:\\Windows", ""},
      {"C:\\Windows", "C:\\Windows", "C:\\Windows"},
      // No Windows folder known: nothing to compare with.
      {"C:\\Windows\\System32\\a.exe", "", "C:\\Windows\\System32\\a.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathForFileCalls(c.path, c.windows, true), c.expected) << c.path << " | " << c.windows;
  }
}

TEST(PathForFileCalls, NothingChangesOutsideWow64) {
  for (const char* path : {"C:\\Windows\\System32\\notepad.exe", "c:\\windows\\system32", "D:\\a.exe"}) {
    EXPECT_EQ(PathForFileCalls(path, "C:\\Windows", false), path);
  }
}

}  // namespace
}  // namespace vantrel
