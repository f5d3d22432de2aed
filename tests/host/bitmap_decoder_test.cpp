// The host's one decoder of the module's bitmaps: row order, palettes, the
// black that is never drawn, and headers that claim more than they hold.
#include <windows.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "image/bitmaps.h"

namespace {

using panel::Rgba;

// A DIB without file header: the info header, a palette, the rows.
std::vector<uint8_t> dib(int32_t width, int32_t height, uint16_t bpp, std::vector<uint8_t> palette_and_rows,
                         uint32_t colours = 0) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bpp;
  h.biCompression = BI_RGB;
  h.biClrUsed = colours;
  std::vector<uint8_t> out(sizeof h + palette_and_rows.size());
  std::memcpy(out.data(), &h, sizeof h);
  if (!palette_and_rows.empty()) std::memcpy(out.data() + sizeof h, palette_and_rows.data(), palette_and_rows.size());
  return out;
}

TEST(BitmapDecoderTest, RowsInEitherOrderPaletteAndPureBlackUndrawn) {
  // 8 bits, two colours (black, red), bottom-up: the last row in the file is the top.
  const std::vector<uint8_t> bits = dib(2, 2, 8, {0, 0, 0, 0, /*red*/ 0, 0, 255, 0,
                                                  /*bottom*/ 1, 1, 0, 0, /*top*/ 0, 1, 0, 0}, 2);
  panel::Picture p;
  ASSERT_TRUE(panel::decode_dib(bits.data(), bits.size(), &p));
  ASSERT_EQ(p.width, 2);
  ASSERT_EQ(p.height, 2);
  EXPECT_EQ(p.at(0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(p.at(1, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(p.at(0, 1), (Rgba{255, 0, 0, 255}));

  // 24 bits, top-down (negative height), rows padded to 4 bytes.
  const std::vector<uint8_t> rgb = dib(1, -2, 24, {10, 20, 30, 0, 1, 1, 1, 0});
  ASSERT_TRUE(panel::decode_dib(rgb.data(), rgb.size(), &p));
  EXPECT_EQ(p.at(0, 0), (Rgba{30, 20, 10, 255}));
  EXPECT_EQ(p.at(0, 1), (Rgba{1, 1, 1, 255}));
}

// A header whose size claims wrap 32 bits, or exceed what the resource
// holds, or that names a colour past its palette, is refused and nothing is
// read past the data.
TEST(BitmapDecoderTest, HeadersClaimingMoreThanTheyHoldAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"65536 x 65537 at 8 bits: the size wraps 32 bits", dib(65536, 65537, 8, std::vector<uint8_t>(1024 + 64))},
      // Rows of 262144 bytes times 65537 wrap to one row's worth, which the data holds.
      {"65536 x 65537 at 32 bits: rows times height wrap to one row", dib(65536, 65537, 32, std::vector<uint8_t>(262144 + 64))},
      {"the widest width", dib(0x7FFFFFFF, 1, 24, std::vector<uint8_t>(64))},
      {"the lowest height", dib(1, INT32_MIN, 24, std::vector<uint8_t>(64))},
      {"rows shorter than the header says", dib(4, 4, 24, std::vector<uint8_t>(4 * 12 - 1))},
      {"a palette of 257 colours", dib(1, 1, 8, std::vector<uint8_t>(257 * 4 + 4), 257)},
      {"an index past a palette of 1", dib(1, 1, 8, {9, 9, 9, 0, /*index*/ 3, 0, 0, 0}, 1)},
      {"4 bits per pixel", dib(2, 2, 4, std::vector<uint8_t>(64 + 8))},
  };
  for (const Case& c : cases) {
    panel::Picture p;
    EXPECT_FALSE(panel::decode_dib(c.data.data(), c.data.size(), &p)) << c.what;
  }
  panel::Picture p;
  EXPECT_FALSE(panel::decode_dib(cases[0].data.data(), 10, &p)) << "shorter than its header";
}

}  // namespace
