/*
 * Writes and checks 32-bit uncompressed BMP file images byte by byte, little-endian, with no
 * platform calls. EncodeBmp32 lays down the 14-byte file header and the 40-byte info header before
 * the pixel rows, and WhiteSquareBmp32 builds on it. ReadBmp32Layout accepts only that shape
 * before saying where the pixels start.
 */
#include "platform/bmp_image.h"

#include <algorithm>

namespace vantrel {
namespace {

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  PutU16(out, at, value & 0xFFFF);
  PutU16(out, at + 2, value >> 16);
}

// Every read ReadBmp32Layout makes lies below offset 34, inside the 54 bytes it checks for first.
std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
         static_cast<std::uint32_t>(in[at + 2]) << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}

std::uint16_t GetU16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
}

}  // namespace

std::size_t BmpStride32(int width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  // Rounds the bits up to a 32-bit boundary: width 3 gives (96 + 31) >> 5 = 3, then << 2 = 12
  // bytes, which is width * 4.
  return ((w * 32 + 31) >> 5) << 2;
}

std::vector<std::uint8_t> EncodeBmp32(int width, int height, std::span<const std::uint8_t> bottomUpBgra) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // For example, 32 x 32 gives 128-byte rows, 4096 pixel bytes and a 4150-byte file.
  const std::size_t pixelBytes = BmpStride32(width) * static_cast<std::size_t>(height);
  const std::size_t pixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;  // no palette at 32 bits
  std::vector<std::uint8_t> out(pixelOffset + pixelBytes, 0);

  out[0] = 'B';
  out[1] = 'M';
  // Offset 2 holds the whole file size and offset 10 where the pixels start; bytes 6 to 9 stay
  // zero.
  PutU32(out, 2, static_cast<std::uint32_t>(out.size()));
  PutU32(out, 10, static_cast<std::uint32_t>(pixelOffset));

  PutU32(out, 14, static_cast<std::uint32_t>(kBmpInfoHeaderSize));
  PutU32(out, 18, static_cast<std::uint32_t>(width));
  PutU32(out, 22, static_cast<std::uint32_t>(height));
  PutU16(out, 26, 1);   // planes
  PutU16(out, 28, 32);  // bits per pixel
  // Compression (BI_RGB), image size, resolutions and colour counts stay 0.

  const std::size_t copied = std::min(pixelBytes, bottomUpBgra.size());
  std::copy_n(bottomUpBgra.begin(), copied, out.begin() + static_cast<std::ptrdiff_t>(pixelOffset));
  return out;
}

void ClearReservedBytes(std::span<std::uint8_t> bgra) {
  // Indices 3, 7, 11 and so on are each pixel's fourth byte, since 32-bit rows have no padding.
  for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0;
}

std::vector<std::uint8_t> WhiteSquareBmp32() {
  std::vector<std::uint8_t> pixels(BmpStride32(kIconPictureSize) * kIconPictureSize, 0xFF);
  ClearReservedBytes(pixels);
  return EncodeBmp32(kIconPictureSize, kIconPictureSize, pixels);
}

std::optional<Bmp32Layout> ReadBmp32Layout(std::span<const std::uint8_t> file) {
  const std::size_t headersEnd = kBmpFileHeaderSize + kBmpInfoHeaderSize;
  if (file.size() < headersEnd || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  // Offset 14 is the info header size (larger is accepted), 26 the planes, 28 the bits per pixel,
  // and 30 the compression, which must be 0 for BI_RGB.
  if (GetU32(file, 14) < kBmpInfoHeaderSize || GetU16(file, 26) != 1 || GetU16(file, 28) != 32 ||
      GetU32(file, 30) != 0)
    return std::nullopt;
  const auto width = static_cast<std::int32_t>(GetU32(file, 18));
  const auto height = static_cast<std::int32_t>(GetU32(file, 22));
  // Past 32767 a picture box has no use for it, and the size arithmetic stays small.
  if (width <= 0 || width > 0x7FFF || height == 0 || height < -0x7FFF || height > 0x7FFF) return std::nullopt;
  const std::size_t pixelOffset = GetU32(file, 10);
  const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
  // The subtraction runs only once pixelOffset is at most the size, so it cannot wrap; 32 rows of
  // width 32 need 4096 bytes.
  if (pixelOffset < headersEnd || pixelOffset > file.size() ||
      file.size() - pixelOffset < BmpStride32(width) * rows)
    return std::nullopt;
  return Bmp32Layout{width, height, pixelOffset};
}

}  // namespace vantrel
