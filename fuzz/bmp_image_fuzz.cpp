// libFuzzer target: BMP encoding of any size and pixel bytes, and the layout reader on
// any bytes. The file is 54 bytes of headers plus 4 bytes a pixel, its header fields say
// so, the pixels are the given bytes (cut or padded with zeros), and the reader finds
// them again; the reader never points past the end of what it is given.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "platform/bmp_image.h"

namespace {

using namespace vantrel;

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// Sizes up to a few hundred pixels (the program draws 32 x 32), and any negative one.
int Side(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(0, 300) : in.ConsumeIntegralInRange<int>(INT_MIN, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader on the raw bytes first.
  const std::span<const std::uint8_t> raw(data, size);
  if (const auto layout = ReadBmp32Layout(raw)) {
    const std::size_t rows = static_cast<std::size_t>(layout->height < 0 ? -layout->height : layout->height);
    FUZZ_CHECK(layout->width > 0 && rows > 0);
    FUZZ_CHECK(layout->pixelOffset >= 54 && layout->pixelOffset <= size);
    FUZZ_CHECK(size - layout->pixelOffset >= BmpStride32(layout->width) * rows);
  }

  FuzzedDataProvider in(data, size);
  const int width = Side(in);
  const int height = Side(in);
  std::vector<std::uint8_t> pixels = in.ConsumeRemainingBytes<std::uint8_t>();

  const std::vector<std::uint8_t> file = EncodeBmp32(width, height, pixels);
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t h = height > 0 ? static_cast<std::size_t>(height) : 0;
  const std::size_t pixelBytes = 4 * w * h;
  FUZZ_CHECK(file.size() == 54 + pixelBytes);
  FUZZ_CHECK(file[0] == 'B' && file[1] == 'M');
  FUZZ_CHECK(U32(file, 2) == file.size());
  FUZZ_CHECK(U32(file, 6) == 0);
  FUZZ_CHECK(U32(file, 10) == 54);
  FUZZ_CHECK(U32(file, 14) == 40);
  FUZZ_CHECK(U32(file, 18) == w);
  FUZZ_CHECK(U32(file, 22) == h);
  FUZZ_CHECK(U16(file, 26) == 1);
  FUZZ_CHECK(U16(file, 28) == 32);
  for (std::size_t at = 30; at < 54; ++at) FUZZ_CHECK(file[at] == 0);
  for (std::size_t i = 0; i < pixelBytes; ++i) {
    FUZZ_CHECK(file[54 + i] == (i < pixels.size() ? pixels[i] : 0));
  }

  const auto layout = ReadBmp32Layout(file);
  FUZZ_CHECK(layout.has_value() == (w > 0 && h > 0));
  if (layout) {
    FUZZ_CHECK(layout->width == width && layout->height == height && layout->pixelOffset == 54);
  }

  const std::vector<std::uint8_t> before = pixels;
  ClearReservedBytes(pixels);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    FUZZ_CHECK(pixels[i] == (i % 4 == 3 ? 0 : before[i]));
  }
  return 0;
}
