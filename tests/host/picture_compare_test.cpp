// Pictures compared with kept ones: the tolerance of a channel and the
// count of pixels past it, sizes that differ, the difference picture, and
// PNG files read back as they were written.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "image/picture_compare.h"

namespace {

using panel::Canvas;
using panel::PictureTolerance;

Canvas grey(int w, int h) { return Canvas(w, h, {100, 100, 100, 255}); }

TEST(PictureCompareTest, ChannelToleranceAndPixelCount) {
  Canvas kept = grey(4, 3);
  Canvas actual = grey(4, 3);
  actual.at(1, 2).g = 105;  // one pixel, 5 off in one channel
  actual.at(3, 0).a = 254;  // another, 1 off in alpha
  struct Case { int channel; int pixels; long differing; bool passed; };
  const Case cases[] = {
      {0, 0, 2, false}, {0, 2, 2, true}, {1, 0, 1, false}, {1, 1, 1, true}, {4, 0, 1, false}, {5, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tolerance " << c.channel << ", pixels " << c.pixels);
    const auto r = panel::compare_pictures(kept, actual, PictureTolerance{.channel = c.channel, .pixels = c.pixels});
    EXPECT_EQ(r.differing, c.differing);
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(r.passed, c.passed);
    EXPECT_EQ(r.largest, 5);
    EXPECT_EQ(r.largest_x, 1);
    EXPECT_EQ(r.largest_y, 2);
  }
  const auto strict = panel::compare_pictures(kept, actual, {});
  EXPECT_EQ(panel::describe(strict, kept, actual, {}),
            "2 pixels differ by more than 0, 2 in all (the largest by 5 at (1, 2))");
  // The difference: red past the tolerance, amber within it, the rest grey.
  const auto within = panel::compare_pictures(kept, actual, PictureTolerance{.channel = 1});
  EXPECT_EQ(within.difference.at(1, 2), (panel::Rgba{220, 0, 0, 255}));
  EXPECT_EQ(within.difference.at(3, 0), (panel::Rgba{255, 176, 0, 255}));
  const panel::Rgba rest = within.difference.at(0, 0);
  EXPECT_TRUE(rest.r == rest.g && rest.g == rest.b && rest.r > 160) << int(rest.r);

  const auto same = panel::compare_pictures(kept, kept, {});
  EXPECT_TRUE(same.passed);
  EXPECT_EQ(same.changed, 0);
  EXPECT_EQ(panel::describe(same, kept, kept, {}), "the same");
}

TEST(PictureCompareTest, PicturesOfOtherSizesNeverPass) {
  const Canvas kept = grey(4, 3), actual = grey(4, 4);
  const auto r = panel::compare_pictures(kept, actual, PictureTolerance{.channel = 255, .pixels = 1000});
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(r.difference.width(), 4);
  EXPECT_EQ(r.difference.height(), 4);
  EXPECT_EQ(r.differing, 4);  // the row only one covers
  EXPECT_EQ(panel::describe(r, kept, actual, {}), "4 x 4 pixels, the kept picture 4 x 3");
}

TEST(PictureCompareTest, KeptPicturesReadBackAsWritten) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "veldan_picture_compare";
  fs::remove_all(dir);
  Canvas picture = grey(5, 2);
  picture.at(4, 1) = {1, 2, 3, 4};
  std::string error;
  const std::string kept = (dir / "kept" / "a.png").string();
  ASSERT_TRUE(panel::keep_picture(picture, kept, &error)) << error;  // its folder made
  Canvas back;
  ASSERT_TRUE(panel::read_png_file(kept, &back, &error)) << error;
  EXPECT_TRUE(panel::compare_pictures(picture, back, {}).changed == 0);

  EXPECT_FALSE(panel::read_png_file((dir / "none.png").string(), &back, &error));
  EXPECT_FALSE(error.empty());
  std::ofstream((dir / "text.png").string()) << "not a picture";
  EXPECT_FALSE(panel::read_png_file((dir / "text.png").string(), &back, &error));
  EXPECT_EQ(error.rfind("not a PNG picture", 0), 0u) << error;
  EXPECT_EQ(panel::difference_path("out/panel.png"), "out/panel.difference.png");
}

// A panel window's picture may be a BMP, as an aircraft's are: 24 bits a
// pixel, rows bottom-up and padded to four bytes; read_png_file still takes
// only PNG.
TEST(PictureCompareTest, PanelPicturesReadAsBmpOrPng) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "veldan_picture_read";
  fs::create_directories(dir);
  const unsigned char bmp[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                     // file header
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0,  // 2 x 2, 24 bits
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      30, 20, 10, 60, 50, 40, 0, 0,   // the lower row, blue green red
      0, 0, 255, 255, 255, 255, 0, 0,  // the upper row: red, white
  };
  const std::string path = (dir / "panel.bmp").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  Canvas back;
  std::string error;
  ASSERT_TRUE(panel::read_picture_file(path, &back, &error)) << error;
  ASSERT_EQ(back.width(), 2);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.at(0, 0), (panel::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(back.at(1, 0), (panel::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(back.at(0, 1), (panel::Rgba{10, 20, 30, 255}));
  EXPECT_EQ(back.at(1, 1), (panel::Rgba{40, 50, 60, 255}));
  EXPECT_FALSE(panel::read_png_file(path, &back, &error));
  EXPECT_EQ(error.rfind("not a PNG picture", 0), 0u) << error;
  std::ofstream((dir / "text.bmp").string()) << "not a picture";
  EXPECT_FALSE(panel::read_picture_file((dir / "text.bmp").string(), &back, &error));
  EXPECT_EQ(error.rfind("not a PNG or BMP picture", 0), 0u) << error;
}

}  // namespace
