#pragma once
// Picture bytes (PNG, JPEG, BMP, GIF, TGA) decoded into RGBA textures, and
// scaling a texture down to fit a size. Shared by every loader of pictures:
// device files, downloaded images.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/Render.h"

namespace engine {

// Larger pictures are refused rather than decoded: a texture this size is
// already 256 MB of RGBA and more than many phones' GPUs take.
constexpr int kMaxImageSide = 8192;

// Decodes `bytes` into a texture of the picture's own size, top row first.
// Fails, saying why, for bytes that are not a whole picture of a known
// format, or one over kMaxImageSide on a side.
Result<std::shared_ptr<Texture>> decodeImageToTexture(std::string_view bytes, std::string name = {});

// A copy scaled so that its larger side is at most `maxSide` pixels, keeping
// the aspect; the texture itself when it already fits (or maxSide <= 0).
std::shared_ptr<Texture> scaleToFit(const std::shared_ptr<Texture>& texture, int maxSide);

}  // namespace engine
