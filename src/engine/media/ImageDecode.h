#pragma once
// Picture bytes (JPEG through libjpeg-turbo; PNG, BMP, GIF, TGA and PNM
// through stb_image) decoded into RGBA textures within a pixel budget, and
// scaling a texture down to fit a size. Shared by every loader of pictures:
// device files, downloaded images.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Media.h"
#include "engine/core/Result.h"

namespace engine {

// Larger pictures are refused rather than decoded: more than many phones'
// GPUs take.
constexpr int kMaxImageSide = 8192;

// How many pixels a decode may make: 64 MB of RGBA, a 16-megapixel
// picture; a picture of 16-bit samples counts twice, as the decoder holds
// them so. It is checked from the header, before any pixel is made. A JPEG
// larger than that is decoded at a reduced scale (down to an eighth a side)
// when that fits; other formats over it are refused.
constexpr int64_t kMaxImagePixels = 16ll * 1024 * 1024;

// What a header says, read without decoding.
struct ImageHeader {
  const char* format = "";  // "JPEG", "PNG", ...
  int width = 0, height = 0;
  int channels = 0;        // in the file
  int bytesPerSample = 1;  // 2 for 16-bit PNG and PNM
};
Result<ImageHeader> readImageHeader(std::string_view bytes);

// Decodes `bytes` into a texture, top row first, turned as a photo's EXIF
// orientation says. `shownSide` > 0 is the larger side it is shown at: a
// larger picture comes back scaled down to it (a JPEG decoded at the smallest
// reduced scale still at least nine tenths of it, which may be a little
// smaller), and 0 keeps its own size. Fails
// with one line saying why: bytes that are not a whole picture of a known
// format, lying or damaged headers, a picture over kMaxImageSide a side or
// over `maxPixels`, no memory for it (never throws std::bad_alloc), or a set
// `cancel` flag (kPictureStopped).
Result<std::shared_ptr<Texture>> decodeImage(std::string_view bytes, std::string name, int shownSide = 0,
                                             int64_t maxPixels = kMaxImagePixels,
                                             const std::atomic<bool>* cancel = nullptr);

// The picture at its own size (reduced only to stay within the budget).
inline Result<std::shared_ptr<Texture>> decodeImageToTexture(std::string_view bytes, std::string name = {}) {
  return decodeImage(bytes, std::move(name));
}

inline constexpr const char* kPictureStopped = "loading was stopped";

// A copy scaled so that its larger side is at most `maxSide` pixels, keeping
// the aspect; the texture itself when it already fits (or maxSide <= 0).
std::shared_ptr<Texture> scaleToFit(const std::shared_ptr<Texture>& texture, int maxSide);

// The file name extensions (lower case, no dot) of the formats decodeImage
// reads, for the pickers' filters.
const std::vector<std::string>& imageFileExtensions();

}  // namespace engine
