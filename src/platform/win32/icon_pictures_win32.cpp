#include "platform/win32/icon_pictures_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "platform/bmp_image.h"
#include "platform/win32/quiet_file_reads.h"
#include "platform/win32/text_encoding.h"
#include "platform/win32/wow64_paths.h"
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {
namespace {

constexpr int kSurfaceSize = 32;

// Copies a w x h rectangle of dc at 32 bits per pixel through a DIB section, so the rows
// come out bottom row first in the DIB's own layout whatever the screen's format is.
// Empty on failure.
std::vector<std::uint8_t> CaptureBottomUp32(HDC dc, int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  UniqueMemoryDc captureDc(CreateCompatibleDC(dc));
  if (!captureDc) return {};
  void* bits = nullptr;
  UniqueBitmap section(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!section || bits == nullptr) return {};
  ScopedSelect selected(captureDc.Get(), section.Get());
  if (!BitBlt(captureDc.Get(), 0, 0, w, h, dc, 0, 0, SRCCOPY)) return {};
  // The section's memory is only current once GDI has finished the blit.
  GdiFlush();
  std::vector<std::uint8_t> pixels(BmpStride32(w) * static_cast<std::size_t>(h));
  std::memcpy(pixels.data(), bits, pixels.size());
  return pixels;
}

}  // namespace

HICON GetFileIcon(const std::string& path) {
  // The shell answers an empty name with some default icon; no path means no icon.
  if (path.empty()) return nullptr;
  SHFILEINFOW info{};
  const std::wstring wide = FileCallPath(path);
  if (SHGetFileInfoW(wide.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_ICON) == 0) return nullptr;
  return info.hIcon;
}

std::vector<std::uint8_t> RenderIconPicture(HICON icon, int width, int height, COLORREF background) {
  width = std::clamp(width, 1, kSurfaceSize);
  height = std::clamp(height, 1, kSurfaceSize);

  UniqueScreenDc screenDc(GetDC(nullptr));
  if (!screenDc) return WhiteSquareBmp32();
  UniqueMemoryDc memoryDc(CreateCompatibleDC(screenDc.Get()));
  // Compatible with the screen, not with the memory DC, which would make it monochrome.
  UniqueBitmap surface(CreateCompatibleBitmap(screenDc.Get(), kSurfaceSize, kSurfaceSize));
  if (!memoryDc || !surface) return WhiteSquareBmp32();
  ScopedSelect selected(memoryDc.Get(), surface.Get());

  UniqueBrush brush(CreateSolidBrush(background));
  const RECT area{0, 0, width, height};
  FillRect(memoryDc.Get(), &area, brush.Get());
  // DI_NORMAL draws mask and image, so the icon's transparent parts keep the background.
  if (icon != nullptr) DrawIconEx(memoryDc.Get(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);

  std::vector<std::uint8_t> pixels = CaptureBottomUp32(memoryDc.Get(), width, height);
  if (pixels.empty()) return WhiteSquareBmp32();
  ClearReservedBytes(pixels);
  return EncodeBmp32(width, height, pixels);
}

bool IconPicturesWin32::ReadStamp(const std::string& path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExW(FileCallPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  stamp.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  stamp.written = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

std::vector<std::uint8_t> IconPicturesWin32::FileIconPicture(const std::string& path) const {
  const QuietFileReads quiet;
  FileStamp stamp;
  const bool stamped = ReadStamp(path, stamp);
  if (stamped && path == m_lastPath && stamp == m_lastStamp) return m_lastPicture;
  const UniqueIcon icon(GetFileIcon(path));
  std::vector<std::uint8_t> picture = RenderIconPicture(icon.Get());
  // Only a file that could be stamped is kept: a path without one is asked anew each time.
  m_lastPath = stamped ? path : std::string();
  m_lastStamp = stamp;
  m_lastPicture = picture;
  return picture;
}

}  // namespace vantrel::win32
