#pragma once
// The shell icon of a file as a BMP picture, drawn with GDI. Every DC, bitmap, brush and
// icon made here is released before the call returns: the editors render on every tick
// of a drag, and a leak there exhausts the process's GDI and USER quotas within minutes.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/icon_pictures.h"

namespace vantrel::win32 {

// The shell's large icon of the file (SHGetFileInfo, SHGFI_ICON); nullptr when none.
// The caller destroys it.
HICON GetFileIcon(const std::string& path);

// The icon drawn at (0, 0), stretched to width x height, over a background of that colour,
// on a 32 x 32 surface; as BMP file bytes of width x height (each clamped to 1..32).
// A null icon gives the plain background. The icon stays the caller's.
std::vector<std::uint8_t> RenderIconPicture(HICON icon, int width = 32, int height = 32,
                                            COLORREF background = RGB(255, 255, 255));

// Keeps the last picture with the file's size and write time: a capture asks for the
// same program's icon ten times a second, and the shell reads the file's resources anew
// each time (most of a capture tick's processor time under Wine).
class IconPicturesWin32 final : public IconPictures {
 public:
  std::vector<std::uint8_t> FileIconPicture(const std::string& path) const override;

 private:
  struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t written = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static bool ReadStamp(const std::string& path, FileStamp& stamp);

  mutable std::string m_lastPath;
  mutable FileStamp m_lastStamp;
  mutable std::vector<std::uint8_t> m_lastPicture;
};

}  // namespace vantrel::win32
