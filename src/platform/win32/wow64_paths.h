#pragma once
// The 32-bit build on 64-bit Windows: paths in System32 reach the real folder.
#include <string>

namespace vantrel::win32 {

// Whether this process is a 32-bit one on 64-bit Windows.
bool UnderWow64();

// The path, widened, as this process must hand it to file calls (PathForFileCalls).
std::wstring FileCallPath(const std::string& path);

// WOW64 file-system redirection off on this thread while it lives, for calls whose result
// leaves the process (a shell item list that 64-bit Explorer reads must name System32, not
// Sysnative). Nothing outside WOW64. Keep it around the file call only: DLLs loaded
// meanwhile would come from the 64-bit folder.
class NativeFileSystemView {
 public:
  NativeFileSystemView();
  ~NativeFileSystemView();
  NativeFileSystemView(const NativeFileSystemView&) = delete;
  NativeFileSystemView& operator=(const NativeFileSystemView&) = delete;

 private:
  void* m_previous = nullptr;
  bool m_disabled = false;
};

}  // namespace vantrel::win32
