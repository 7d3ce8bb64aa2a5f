/*
 * Encodes noise and plain pictures with stb_image_write and runs them through decodePngFast, which
 * returns false for a PNG it does not take. Where it succeeds, its size and RGBA bytes must equal
 * those of stb_image. Where it declines, for grey or damaged data, decodeImageToTexture is tried
 * on the same bytes.
 */
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <random>

#include "MediaTestFiles.h"
#include "engine/media/ImageDecode.h"
#include "engine/media/PngDecode.h"

using namespace engine;
using namespace media_test;

namespace {

std::string png(int w, int h, int channels, const std::vector<uint8_t>& px) {
  std::string out;
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
  };
  stbi_write_png_to_func(append, &out, w, h, channels, px.data(), w * channels);
  return out;
}

// Asking stb for 4 channels gives RGB input an alpha of 255, so both kinds compare as RGBA. The
// bytes must be a PNG stb can decode, since p is read without a null check.
std::vector<uint8_t> stbPixels(const std::string& bytes, int& w, int& h) {
  int c = 0;
  stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &c, 4);
  std::vector<uint8_t> out(p, p + size_t(w) * size_t(h) * 4);
  stbi_image_free(p);
  return out;
}

// The fast path must give exactly what the general decoder gives, for every
// row filter, with and without alpha.
TEST(PngFastPath, MatchesTheGeneralDecoderForEveryFilter) {
  std::mt19937 rng(3);
  for (int channels : {3, 4}) {
    int w = 33, h = 17;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(channels));
    for (auto& b : px) b = uint8_t(rng());
    for (int filter = 0; filter <= 4; ++filter) {
      stbi_write_force_png_filter = filter;
      auto bytes = png(w, h, channels, px);
      // The forced filter is a global of stb. It goes back to -1 (stb chooses per row) before the
      // ASSERT, which would leave the test early and keep the filter forced for later ones.
      stbi_write_force_png_filter = -1;
      Texture fast;
      ASSERT_TRUE(decodePngFast(bytes, kMaxImageSide, fast)) << "filter " << filter;
      int sw = 0, sh = 0;
      auto want = stbPixels(bytes, sw, sh);
      EXPECT_EQ(fast.width, sw);
      EXPECT_EQ(fast.height, sh);
      EXPECT_EQ(fast.rgba, want) << channels << " channels, filter " << filter;
    }
  }
}

TEST(PngFastPath, LeavesOtherPngsAndDamageToTheGeneralDecoder) {
  std::vector<uint8_t> grey(16 * 8, 100);
  auto greyPng = png(16, 8, 1, grey);  // colour type 0
  Texture t;
  EXPECT_FALSE(decodePngFast(greyPng, kMaxImageSide, t));
  auto greyTextureLoaded = decodeImageToTexture(greyPng, "grey");
  ASSERT_TRUE(greyTextureLoaded) << greyTextureLoaded.error();
  auto greyTexture = *greyTextureLoaded;
  EXPECT_EQ(greyTexture->rgba[0], 100);
  EXPECT_EQ(greyTexture->rgba[3], 255);

  auto rgba = pngBytes(40, 40);
  // 40 bytes hold the signature and IHDR (8 + 25) and 7 bytes of the next chunk. IEND takes 12
  // bytes, so losing 13 also cuts the chunk before it.
  for (size_t cut : {size_t(40), rgba.size() / 2, rgba.size() - 13}) {
    Texture u;
    EXPECT_FALSE(decodePngFast(rgba.substr(0, cut), kMaxImageSide, u)) << cut;
  }
  // Flipped bits inside the compressed data: the checksum catches them.
  auto damaged = rgba;
  damaged[damaged.size() / 2] ^= 0x5A;
  Texture u;
  EXPECT_FALSE(decodePngFast(damaged, kMaxImageSide, u));
  auto bad = decodeImageToTexture(damaged, "bad");
  if (!bad) {
    EXPECT_NE(bad.error().find("damaged"), std::string::npos) << bad.error();
  }
}

TEST(PngFastPath, RefusesPicturesOverTheSideLimit) {
  Texture t;
  // The limit is inclusive: with 16, a side of 20 is refused and a side of 16 passes.
  EXPECT_FALSE(decodePngFast(pngBytes(20, 10), 16, t));
  EXPECT_TRUE(decodePngFast(pngBytes(16, 10), 16, t));
}

}  // namespace
