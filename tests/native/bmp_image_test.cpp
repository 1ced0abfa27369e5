/*
 * Checks the 32-bit BMP encoder and reader against each other and against fixed byte offsets.
 * EncodeBmp32 writes a 14-byte file header and a 40-byte info header, then the pixels. The pixels
 * come as bottom-up rows of four bytes each: blue, green, red, reserved. ReadBmp32Layout takes
 * such a file back to width, height and pixel offset, and it refuses damaged copies. Gradient
 * gives pixel data whose bytes tell rows apart, and U32At and U16At read little-endian fields. The
 * fake icon source is held to the same layout as the real encoder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "fakes/fake_icon_pictures.h"
#include "platform/bmp_image.h"

namespace vantrel {
namespace {

// Joins four bytes, lowest first. Because at() checks bounds, a file that is too short throws
// instead of reading past the buffer.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
         static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}
// Two-byte little-endian read: for example, bytes 0x20 0x00 give 32.
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// A picture whose pixels all differ: blue = x, green = y (counted from the top), red = 0x40 + y.
std::vector<std::uint8_t> Gradient(int width, int height) {
  // Four bytes a pixel, bottom row first, as a BMP with positive height stores them. For 3 x 2 the
  // first pixel pushed is (0, 1, 0x41, 0), because `row` starts at height - 1.
  std::vector<std::uint8_t> bottomUp;
  for (int row = height - 1; row >= 0; --row) {  // bottom row first
    for (int x = 0; x < width; ++x) {
      bottomUp.push_back(static_cast<std::uint8_t>(x));
      bottomUp.push_back(static_cast<std::uint8_t>(row));
      bottomUp.push_back(static_cast<std::uint8_t>(0x40 + row));
      bottomUp.push_back(0);
    }
  }
  return bottomUp;
}

// One expected file size for each picture size.
struct HeaderCase {
  int width, height;
  std::uint32_t fileSize;
};

TEST(EncodeBmp32, WritesEveryHeaderFieldAtItsOffset) {
  // The size is 14 + 40 + width * height * 4: 32 x 32 gives 54 + 4096 = 4150, 1 x 1 gives 58, and
  // 0 x 0 leaves only the two headers, 54.
  const HeaderCase cases[] = {
      {32, 32, 4150},
      {16, 16, 14 + 40 + 16 * 16 * 4},
      {3, 2, 14 + 40 + 3 * 4 * 2},
      {1, 1, 58},
      {0, 0, 54},
  };
  for (const HeaderCase& c : cases) {
    // Labels every failure inside this iteration with the picture size.
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const auto pixels = Gradient(c.width, c.height);
    const std::vector<std::uint8_t> bmp = EncodeBmp32(c.width, c.height, pixels);
    // ASSERT ends this case before any field read if the length is wrong.
    ASSERT_EQ(bmp.size(), c.fileSize);
    // The two signature bytes 'B' 'M'.
    EXPECT_EQ(bmp[0], 0x42);
    EXPECT_EQ(bmp[1], 0x4D);
    EXPECT_EQ(U32At(bmp, 2), c.fileSize);
    // The two reserved 16-bit fields, read together as one zero.
    EXPECT_EQ(U32At(bmp, 6), 0u);
    // Pixels start right after both headers.
    EXPECT_EQ(U32At(bmp, 10), 54u);
    // Info header size 40, which is the plain BITMAPINFOHEADER.
    EXPECT_EQ(U32At(bmp, 14), 40u);
    EXPECT_EQ(U32At(bmp, 18), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(U32At(bmp, 22), static_cast<std::uint32_t>(c.height));  // positive: bottom-up
    // One plane and 32 bits a pixel are the only values the format allows here.
    EXPECT_EQ(U16At(bmp, 26), 1);
    EXPECT_EQ(U16At(bmp, 28), 32);
    // Compression (0, none), image size, both resolutions and both colour counts are all left
    // zero.
    for (std::size_t at : {30u, 34u, 38u, 42u, 46u, 50u}) EXPECT_EQ(U32At(bmp, at), 0u) << "offset " << at;
    // The pixels follow the headers unchanged, and nothing comes after them.
    EXPECT_EQ(std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()), pixels);
  }
}

// No row padding is needed: four bytes a pixel already keeps each row a multiple of four. Zero and
// negative widths give 0.
TEST(EncodeBmp32, StrideIsFourBytesAPixel) {
  EXPECT_EQ(BmpStride32(32), 128u);
  EXPECT_EQ(BmpStride32(1), 4u);
  EXPECT_EQ(BmpStride32(7), 28u);
  EXPECT_EQ(BmpStride32(0), 0u);
  EXPECT_EQ(BmpStride32(-5), 0u);
}

TEST(EncodeBmp32, FirstRowInTheFileIsTheBottomRowOfThePicture) {
  // Top row red, everything else black: the red row must be the last one in the file.
  const int size = 32;
  // A zeroed buffer is black everywhere with reserved bytes 0.
  std::vector<std::uint8_t> bottomUp(BmpStride32(size) * size, 0);
  // With a positive height the top row of the picture is the last stored row, at 128 * 31 = 3968.
  const std::size_t topRowAt = BmpStride32(size) * (size - 1);
  // Byte +2 of each pixel is red in blue-green-red order.
  for (int x = 0; x < size; ++x) bottomUp[topRowAt + x * 4 + 2] = 0xFF;

  const auto bmp = EncodeBmp32(size, size, bottomUp);
  ASSERT_EQ(bmp.size(), 4150u);
  for (int x = 0; x < size; ++x) {
    // The first stored row is the bottom of the picture, so it must stay black.
    EXPECT_EQ(bmp[54 + x * 4 + 2], 0x00) << "first stored row, pixel " << x;
    EXPECT_EQ(bmp[54 + topRowAt + x * 4 + 2], 0xFF) << "last stored row, pixel " << x;
  }
}

// Encoding twice must give equal bytes, so comparing pictures byte for byte, as the fake-icon test
// does, is meaningful.
TEST(EncodeBmp32, SamePictureGivesTheSameBytesTwice) {
  const auto pixels = Gradient(32, 32);
  EXPECT_EQ(EncodeBmp32(32, 32, pixels), EncodeBmp32(32, 32, pixels));
  EXPECT_EQ(WhiteSquareBmp32(), WhiteSquareBmp32());
}

// The file size comes from width and height alone, never from the data length.
TEST(EncodeBmp32, ShortPixelDataLeavesTheRestZeroAndLongDataIsCut) {
  const std::vector<std::uint8_t> few{1, 2, 3, 4, 5};
  const auto bmp = EncodeBmp32(2, 2, few);
  // 2 x 2 is 16 pixel bytes, so the file is always 70 bytes.
  ASSERT_EQ(bmp.size(), 54u + 16u);
  // The five given bytes land at offsets 54..58, and offsets 59..69 are zero.
  EXPECT_EQ(std::vector<std::uint8_t>(bmp.begin() + 54, bmp.begin() + 59), few);
  for (std::size_t i = 59; i < bmp.size(); ++i) EXPECT_EQ(bmp[i], 0) << i;

  const std::vector<std::uint8_t> many(100, 0xAB);
  // 100 bytes are cut to the 16 that 2 x 2 holds.
  EXPECT_EQ(EncodeBmp32(2, 2, many).size(), 54u + 16u);
}

TEST(WhiteSquareBmp32, HoldsThirtyTwoByThirtyTwoWhitePixels) {
  const auto bmp = WhiteSquareBmp32();
  ASSERT_EQ(bmp.size(), 4150u);
  EXPECT_EQ(U32At(bmp, 18), 32u);
  EXPECT_EQ(U32At(bmp, 22), 32u);
  EXPECT_EQ(U16At(bmp, 28), 32);
  int white = 0;
  // Steps one pixel (four bytes) at a time from the pixel offset.
  for (std::size_t p = 54; p < bmp.size(); p += 4) {
    if (bmp[p] == 0xFF && bmp[p + 1] == 0xFF && bmp[p + 2] == 0xFF) ++white;
    EXPECT_EQ(bmp[p + 3], 0) << "reserved byte of pixel " << (p - 54) / 4;
  }
  // 1024 = 32 * 32, so every pixel is white.
  EXPECT_EQ(white, 1024);
}

TEST(ClearReservedBytes, ZeroesOnlyTheFourthByteOfEachPixel) {
  // Nine bytes are two whole pixels and a lone ninth byte.
  std::vector<std::uint8_t> pixels{1, 2, 3, 4, 5, 6, 7, 8, 9};
  ClearReservedBytes(pixels);
  // Bytes at index 3 and 7 become zero; the trailing partial pixel is left as it was.
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{1, 2, 3, 0, 5, 6, 7, 0, 9}));
}

TEST(ReadBmp32Layout, FindsThePixelsOfWhatEncodeBmp32Wrote) {
  for (const auto& [w, h] : {std::pair{32, 32}, std::pair{3, 5}, std::pair{1, 1}}) {
    // Round trip: the reader must see exactly the sizes the encoder was given.
    const auto bmp = EncodeBmp32(w, h, Gradient(w, h));
    const auto layout = ReadBmp32Layout(bmp);
    ASSERT_TRUE(layout.has_value()) << w << " x " << h;
    EXPECT_EQ(layout->width, w);
    EXPECT_EQ(layout->height, h);
    EXPECT_EQ(layout->pixelOffset, 54u);
  }
}

// One way to spoil a good file, as bytes written over it.
struct DamageCase {
  const char* what;
  std::vector<std::pair<std::size_t, std::uint8_t>> pokes;  // offset, new byte
};

TEST(ReadBmp32Layout, RefusesWhatIsNotAWhole32BitRgbPicture) {
  const auto good = WhiteSquareBmp32();
  // Each case breaks one field of the white square. Offset 21 is the top byte of the width, so
  // 0x80 makes it negative. Offset 10 set to 40 puts the pixels inside the headers. Offset 11 set
  // to 1 moves the pixel offset from 54 to 310, so the 4096 pixel bytes would end past the
  // 4150-byte file.
  const DamageCase cases[] = {
      {"signature", {{0, 'X'}}},
      {"header size", {{14, 12}}},
      {"width 0", {{18, 0}}},
      {"width negative", {{21, 0x80}}},
      {"height 0", {{22, 0}}},
      {"planes", {{26, 2}}},
      {"24 bits", {{28, 24}}},
      {"compressed", {{30, 3}}},
      {"pixel offset inside the headers", {{10, 40}}},
      {"pixels past the end", {{11, 0x01}}},  // offset 54 + 256
  };
  for (const DamageCase& c : cases) {
    // A fresh copy each time, so every case has exactly one fault.
    auto bad = good;
    for (const auto& [at, value] : c.pokes) bad[at] = value;
    EXPECT_FALSE(ReadBmp32Layout(bad).has_value()) << c.what;
  }
  auto cut = good;
  // The headers are intact, but the last pixel is missing one byte.
  cut.pop_back();
  EXPECT_FALSE(ReadBmp32Layout(cut).has_value()) << "one byte short";
  // 53 bytes: one short of the two headers.
  EXPECT_FALSE(ReadBmp32Layout(std::vector<std::uint8_t>(good.begin(), good.begin() + 53)).has_value());
  EXPECT_FALSE(ReadBmp32Layout({}).has_value());

  auto topDown = good;  // height -32: top row first, still a picture
  // -32 as little-endian two's complement is E0 FF FF FF. The reader keeps the sign rather than
  // refusing it.
  topDown[22] = 0xE0;
  topDown[23] = topDown[24] = topDown[25] = 0xFF;
  const auto layout = ReadBmp32Layout(topDown);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->height, -32);
}

// The editors' tests read the fake's pictures as they would read real ones: same layout,
// white for a path without an icon, distinct pictures for distinct paths.
TEST(FakeIconPictures, AnswersWellFormedPicturesThatNameThePath) {
  fakes::FakeIconPictures icons;
  // Only these two paths have icons; any other path is answered with the white square.
  icons.withIcon = {"C:\\a.exe", "C:\\b.exe"};
  const auto a = icons.FileIconPicture("C:\\a.exe");
  const auto b = icons.FileIconPicture("C:\\b.exe");
  const auto none = icons.FileIconPicture("C:\\missing.exe");
  // The fake records every path it is asked about, in order, including the one without an icon.
  EXPECT_EQ(icons.paths, (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe", "C:\\missing.exe"}));
  // Each answer has the encoder's 32 x 32 size and pixel offset.
  for (const auto* bmp : {&a, &b, &none}) {
    ASSERT_EQ(bmp->size(), 4150u);
    EXPECT_EQ(U32At(*bmp, 10), 54u);
  }
  EXPECT_NE(a, b);
  EXPECT_NE(a, WhiteSquareBmp32());
  // A path without an icon gets exactly the white square.
  EXPECT_EQ(none, WhiteSquareBmp32());
}

}  // namespace
}  // namespace vantrel
