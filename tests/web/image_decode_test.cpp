// Image bytes to textures with the real decoder, on files written here.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/media/ImageDecode.h"

namespace {

std::string writePng(int w, int h, const std::vector<uint8_t>& rgba) {
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

TEST(ImageDecode, PngBecomesRgbaTopRowFirst) {
  std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
  auto loaded = engine::decodeImageToTexture(writePng(2, 2, px), "flag");
  ASSERT_TRUE(loaded) << loaded.error();
  auto tex = *loaded;
  EXPECT_EQ(tex->width, 2);
  EXPECT_EQ(tex->height, 2);
  EXPECT_EQ(tex->name, "flag");
  EXPECT_EQ(tex->rgba, px);
}

TEST(ImageDecode, BadBytesGiveNoTextureAndAReason) {
  // A PNG header that claims a picture far larger than anything we show.
  std::string hugeHeader("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0\0\0\0\0", 33);
  const std::string inputs[] = {"", "definitely not a picture", std::string("\x89PNG\r\n\x1a\n", 8), hugeHeader};
  for (auto& in : inputs) {
    auto tex = engine::decodeImageToTexture(in, "x");
    EXPECT_FALSE(tex);
    EXPECT_FALSE(tex.error().empty());
  }
}

}  // namespace
