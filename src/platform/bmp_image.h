#pragma once
// BMP file images in memory: the picture boxes take a whole file image, so the icon of an
// executable travels as these bytes. Platform-free so the layout is tested natively.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel {

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;
inline constexpr int kIconPictureSize = 32;

// Bytes of one 32-bit row: ((width * 32 + 31) >> 5) << 2, which is width * 4.
std::size_t BmpStride32(int width);

// A BMP file of width x height pixels at 32 bits (BI_RGB, no palette): "BM", file size,
// reserved 0, pixel offset 54, then a 40-byte header with a positive height, so the rows
// that follow are bottom row first, each pixel blue, green, red, reserved.
// bottomUpBgra holds height rows of BmpStride32(width) bytes in that order; a shorter
// span leaves the missing bytes zero, a longer one is cut. Negative sizes count as 0.
std::vector<std::uint8_t> EncodeBmp32(int width, int height, std::span<const std::uint8_t> bottomUpBgra);

// Sets the fourth byte of every pixel to 0. GDI leaves whatever alpha the drawing made
// there; readers of BI_RGB ignore it, and a fixed value makes equal pictures equal bytes.
void ClearReservedBytes(std::span<std::uint8_t> bgra);

// The picture of "no icon": a 32 x 32 square whose every pixel is white (reserved byte 0),
// the same bytes the renderer gives when it draws no icon over its white background.
std::vector<std::uint8_t> WhiteSquareBmp32();

// Where the pixels of a 32-bit BI_RGB BMP file image are, as EncodeBmp32 writes them;
// height < 0 means top row first. Nothing when the bytes are not such an image or are
// too short for its rows.
struct Bmp32Layout {
  int width = 0;
  int height = 0;
  std::size_t pixelOffset = 0;
};
std::optional<Bmp32Layout> ReadBmp32Layout(std::span<const std::uint8_t> file);

}  // namespace vantrel
