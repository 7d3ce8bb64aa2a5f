#pragma once
// Picture files of the device decoded into textures.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/scene/Render.h"

namespace engine {

// Picture files larger than this are refused without being read.
constexpr size_t kMaxImageFileBytes = 64u * 1024u * 1024u;

// Loads the picture file at `path` into a texture named after the file.
// maxSide > 0 scales it so that its larger side is at most that many pixels
// (the designer's preview); 0 keeps the file's own size. Fails when the file
// is missing, a folder, too large, cut short or not a picture; the reason,
// naming the path, also goes to the debug log.
Result<std::shared_ptr<Texture>> loadImageFile(const std::string& path, int maxSide = 0);

}  // namespace engine
