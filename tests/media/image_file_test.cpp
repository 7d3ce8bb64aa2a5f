/*
 * Checks that picture files decode to straight RGBA textures, are scaled down to a side limit and
 * turned by their EXIF orientation, and that unusable files are refused with a clear reason.
 * Pictures are generated in memory, written to a temporary folder and loaded by path, while the
 * orientation tests pass the bytes directly to the decoder. Refusals show twice, as the error in
 * the result and as a line in the engine's log, so the log is emptied before a load whose lines
 * are counted.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "MediaTestFiles.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/ImageDecode.h"
#include "engine/media/ImageFile.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using namespace media_test;

namespace {

struct ImageFileTest : ::testing::Test {
  // loadImageFile is not given an engine, yet its failures appear in this one's log, so the
  // fixture has to keep a Runtime alive while pictures load.
  Runtime engine;
  TempDir dir;
};

TEST_F(ImageFileTest, PngDecodesAtItsOwnSizeWithTheSamePixels) {
  // Unequal, odd sides make swapped dimensions or padded rows show up in the comparison below.
  auto px = gradient(37, 21);
  auto path = dir.file("pic.png");
  writeFile(path, pngBytes(37, 21, px));
  auto loaded = loadImageFile(path);
  ASSERT_TRUE(loaded) << loaded.error();
  auto t = *loaded;
  EXPECT_EQ(t->width, 37);
  EXPECT_EQ(t->height, 21);
  EXPECT_EQ(t->name, "pic.png");
  EXPECT_EQ(t->rgba, px);  // top row first, straight RGBA
}

TEST_F(ImageFileTest, JpegDecodes) {
  auto px = gradient(64, 48);
  auto path = dir.file("photo.jpg");
  // JPEG has no alpha and loses detail, so the test checks the size and the four bytes per pixel
  // but not the pixels themselves.
  stbi_write_jpg(path.c_str(), 64, 48, 4, px.data(), 90);
  auto loaded = loadImageFile(path);
  ASSERT_TRUE(loaded) << loaded.error();
  auto t = *loaded;
  EXPECT_EQ(t->width, 64);
  EXPECT_EQ(t->height, 48);
  EXPECT_EQ(t->rgba.size(), size_t(64 * 48 * 4));
}

TEST_F(ImageFileTest, PathsWithSpacesQuotesAndNonAsciiLoad) {
  // Quotes, spaces, shell characters and UTF-8 bytes have to reach the file system unchanged;
  // otherwise the file just written would not be found.
  for (std::string name :
       {"my picture.png", "it's \"best\".png", "f\xC3\xB6t\xC3\xB3 \xE7\x8C\xAB.png", "$(rm -rf x);.png"}) {
    auto path = dir.file(name);
    writeFile(path, pngBytes(4, 3));
    auto loaded = loadImageFile(path);
    ASSERT_TRUE(loaded) << name << loaded.error();
    auto t = *loaded;
    EXPECT_EQ(t->width, 4) << name;
  }
}

TEST(ScaleToFit, LargerSideBecomesAtMostTheLimitKeepingTheAspect) {
  struct Case {
    // The shorter side is rounded and never falls below 1: 1000 x 512 / 3000 is 170.67 and gives
    // 171, while 2 x 512 / 5000 is 0.2 and gives 1. A side exactly at the limit counts as fitting.
    int w, h, maxSide, wantW, wantH;
  } cases[] = {
      {2048, 2048, 512, 512, 512}, {2048, 1024, 512, 512, 256}, {1000, 3000, 512, 171, 512},
      {5000, 2, 512, 512, 1},      {512, 300, 512, 512, 300},   {100, 80, 512, 100, 80},
  };
  for (auto c : cases) {
    auto t = std::make_shared<Texture>();
    t->width = c.w;
    t->height = c.h;
    t->rgba = gradient(c.w, c.h);
    auto s = scaleToFit(t, c.maxSide);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(s->height, c.wantH) << c.w << "x" << c.h;
    EXPECT_EQ(s->rgba.size(), size_t(c.wantW) * size_t(c.wantH) * 4);
    if (c.w <= c.maxSide && c.h <= c.maxSide) {
      // Comparing shared pointers compares addresses, so the result is the very texture passed in,
      // and a change to one is a change to the other.
      EXPECT_EQ(s, t) << "a picture that fits is not copied";
    }
  }
}

TEST(ScaleToFit, ScaledPixelsFollowThePicture) {
  // Left half red, right half blue: the halves stay apart after scaling.
  int w = 1024, h = 256;
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  // The new bytes are zero, which is why the loop never writes green.
  t->rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &t->rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = x < w / 2 ? 255 : 0;
      p[2] = x < w / 2 ? 0 : 255;
      p[3] = 255;
    }
  auto s = scaleToFit(t, 128);
  ASSERT_EQ(s->width, 128);
  ASSERT_EQ(s->height, 32);
  // The row width of 128 is fixed here, so the size assertions above must hold before this is
  // used.
  auto at = [&](int x, int y) { return &s->rgba[(size_t(y) * 128 + size_t(x)) * 4]; };
  // Scaling by 8 puts the seam at column 64. Columns 10 and 118 lie far from it, where a filter
  // has no other colour to mix in.
  EXPECT_GT(at(10, 16)[0], 250);
  EXPECT_LT(at(10, 16)[2], 5);
  EXPECT_LT(at(118, 16)[0], 5);
  EXPECT_GT(at(118, 16)[2], 250);
  // The first column right of the seam, on the top edge: opaque input must stay opaque even where
  // colours meet.
  EXPECT_EQ(at(64, 0)[3], 255);
}

TEST_F(ImageFileTest, LoadingWithALimitScales) {
  auto path = dir.file("big.png");
  writeFile(path, pngBytes(1200, 600));
  auto loaded = loadImageFile(path, 512);
  ASSERT_TRUE(loaded) << loaded.error();
  auto t = *loaded;
  EXPECT_EQ(t->width, 512);
  EXPECT_EQ(t->height, 256);
}

// Every bad picture: nothing comes back, one log line names the path and
// the reason, and nothing crashes.
TEST_F(ImageFileTest, BadFilesGiveNothingAndOneClearLine) {
  auto png = pngBytes(64, 64);
  std::string random(4000, '\0');
  // Computed and not drawn at random, so each run sees the same bytes.
  for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
  // 8 bytes of signature and 25 of IHDR: length, type, 13 bytes of fields and a checksum.
  std::string fakeHeader = png.substr(0, 33);  // signature and IHDR, no pixel data

  struct Case {
    const char* name;
    std::string file;    // written unless empty
    std::string reason;  // a piece of the log line
  };
  std::vector<Case> cases = {
      {"truncated.png", png.substr(0, png.size() / 2), "damaged"},
      {"header only.png", fakeHeader, "cut short"},
      {"random.png", random, "not a picture"},
      {"text.png", "hello, this is not a picture", "not a picture"},
      {"empty.png", "", "no picture data"},
  };
  for (auto& c : cases) {
    auto path = dir.file(c.name);
    writeFile(path, c.file);
    // Drops the lines logged so far, so that the count below covers this one load.
    engine.log().takeNew();
    auto loaded = loadImageFile(path, 0);
    EXPECT_FALSE(loaded) << c.name;
    auto lines = engine.log().takeNew();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    // The log adds just a prefix, so the error text must itself name the path and the reason.
    EXPECT_EQ(lines[0], "Cannot load picture: " + loaded.error());
  }
}

TEST_F(ImageFileTest, MissingFilesAndFoldersAreRefused) {
  struct Case {
    std::string path, reason;
  } cases[] = {
      {dir.file("gone.png"), "File not found"},
      {dir.path.string(), "is a folder"},
      {"", "No file path given"},
  };
  for (auto& c : cases) {
    engine.log().takeNew();
    EXPECT_FALSE(loadImageFile(c.path).ok());
    auto lines = engine.log().takeNew();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
}

TEST_F(ImageFileTest, FilesOverTheSizeLimitAreRefusedUnread) {
  // A sparse file: hundreds of megabytes on paper, nothing on the disk.
  auto path = dir.file("huge.png");
  writeFile(path, pngBytes(8, 8));
  // The start is still a valid 8 x 8 PNG, which leaves the size as the reason for the refusal.
  std::filesystem::resize_file(path, 300ull * 1024 * 1024);
  auto loaded = loadImageFile(path, 0);
  EXPECT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("300.0 MB, over the 64.0 MB limit"), std::string::npos) << loaded.error();
}

TEST_F(ImageFileTest, PicturesOverTheSideLimitAreRefusedBeforeDecoding) {
  auto path = dir.file("wide.png");
  // One row, 8193 pixels wide: the total is tiny, so no limit on the pixel count could be what
  // refuses it. The expected text spells out 8193 and has to follow if kMaxImageSide changes.
  std::vector<uint8_t> px(size_t(kMaxImageSide + 1) * 4, 200);
  writeFile(path, pngBytes(kMaxImageSide + 1, 1, px));
  auto loaded = loadImageFile(path, 0);
  EXPECT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("8193 x 1 pixels"), std::string::npos) << loaded.error();
}

}  // namespace

namespace {

// A 32 x 16 JPEG in four flat quadrants (red, green / blue, white) with an
// EXIF orientation, as a phone camera writes it.
std::string orientedJpeg(int orientation, bool bigEndian = true) {
  // Starts as opaque white; the loop clears channels in three quadrants and leaves the bottom
  // right as it is.
  std::vector<uint8_t> px(32 * 16 * 4, 255);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &px[size_t(y * 32 + x) * 4];
      bool right = x >= 16, bottom = y >= 8;
      if (!right && !bottom) p[1] = p[2] = 0;  // red
      if (right && !bottom) p[0] = p[2] = 0;   // green
      if (!right && bottom) p[0] = p[1] = 0;   // blue
    }
  std::string jpeg;
  // The encoder hands over its output in pieces, which are gathered in the string passed as ctx.
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
  };
  stbi_write_jpg_to_func(append, &jpeg, 32, 16, 4, px.data(), 95);
  // APP1: "Exif\0\0", a TIFF header in either byte order, one IFD entry 0x0112 (SHORT).
  std::string tiff;
  // The 26 bytes are an 8-byte header, a 2-byte entry count, one 12-byte entry and a 4-byte link
  // to the next directory. The value begins 8 bytes into the entry, at 8 + 2 + 8 = 18, and a SHORT
  // fills the first two of its four bytes in either order.
  if (bigEndian) {
    tiff = std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 26);
    tiff[18] = char(orientation >> 8);
    tiff[19] = char(orientation & 0xFF);
  } else {
    tiff = std::string("II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\0\0\0\0\0\0\0\0", 26);
    tiff[18] = char(orientation & 0xFF);
    tiff[19] = char(orientation >> 8);
  }
  std::string app1 = std::string("Exif\0\0", 6) + tiff;
  // A JPEG segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34. It is
  // written high byte first, whatever order the TIFF part uses.
  size_t len = app1.size() + 2;
  std::string segment = std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + app1;
  // The segment goes right behind the two-byte start marker, which must remain first.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// A threshold at half brightness absorbs the JPEG loss. White is tested first, since it would
// otherwise pass as red.
char colourAt(const engine::Texture& t, int x, int y) {
  const uint8_t* p = &t.rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
  bool r = p[0] > 128, g = p[1] > 128, b = p[2] > 128;
  if (r && g && b) return 'W';
  return r ? 'R' : g ? 'G' : b ? 'B' : '?';
}

TEST(ImageDecode, PhotosAreTurnedAsTheirExifOrientationSays) {
  struct Case {
    int orientation, width, height;
    // Stored as RG over BW. Orientation 6 is a quarter turn clockwise, so the left column, B below
    // R, becomes the top row, giving BR over WG. Orientations 5 to 8 swap width and height.
    std::string quadrants;  // top left, top right, bottom left, bottom right
  } cases[] = {
      {1, 32, 16, "RGBW"}, {2, 32, 16, "GRWB"}, {3, 32, 16, "WBGR"}, {4, 32, 16, "BWRG"}, {5, 16, 32, "RBGW"},
      {6, 16, 32, "BRWG"}, {7, 16, 32, "WGBR"}, {8, 16, 32, "GWRB"}, {9, 32, 16, "RGBW"},  // out of range: as stored
  };
  for (bool bigEndian : {true, false})
    for (auto& c : cases) {
      SCOPED_TRACE(bigEndian ? "MM" : "II");
      auto loaded = engine::decodeImageToTexture(orientedJpeg(c.orientation, bigEndian), "photo");
      ASSERT_TRUE(loaded) << c.orientation << loaded.error();
      auto t = *loaded;
      ASSERT_EQ(t->width, c.width) << c.orientation;
      ASSERT_EQ(t->height, c.height) << c.orientation;
      // A quarter and three quarters along each side are the quadrant centres, away from the
      // blurred borders: (8, 4) to (24, 12) in a 32 x 16 picture.
      int qx = c.width / 4, qy = c.height / 4;
      std::string got{colourAt(*t, qx, qy), colourAt(*t, 3 * qx, qy), colourAt(*t, qx, 3 * qy),
                      colourAt(*t, 3 * qx, 3 * qy)};
      EXPECT_EQ(got, c.quadrants) << "orientation " << c.orientation;
    }
}

TEST(ImageDecode, DamagedExifIsIgnored) {
  // The default byte order matters here: index 16 is the offset's highest byte only in big-endian
  // form, after 2 bytes of start marker, 4 of marker and length, 6 of Exif name and 4 of TIFF
  // header. The offset goes from 8 to 0x7F000008.
  auto jpeg = orientedJpeg(6);
  // An IFD offset pointing far past the segment.
  jpeg[6 + 6 + 4] = '\x7F';
  auto loaded = engine::decodeImageToTexture(jpeg, "photo");
  ASSERT_TRUE(loaded) << loaded.error();
  auto t = *loaded;
  // Orientation 6 would have made the width 16, so 32 shows that the picture was left as stored.
  EXPECT_EQ(t->width, 32);
}

}  // namespace
