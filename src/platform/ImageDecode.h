#pragma once
// Image file bytes (PNG, JPEG, ...) to a texture, shared by everything that
// shows a downloaded or stored picture.
#include <memory>
#include <string>
#include <string_view>

#include "platform/Render.h"

namespace engine {

// Pictures larger than this on either side are refused rather than decoded.
constexpr int kMaxImageSide = 8192;

// The decoded RGBA texture, or nullptr with `error` (when given) saying why.
std::shared_ptr<Texture> decodeImageToTexture(std::string_view bytes, std::string name = {},
                                              std::string* error = nullptr);

}  // namespace engine
