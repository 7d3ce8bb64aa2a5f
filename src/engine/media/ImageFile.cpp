#include "engine/media/ImageFile.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/media/FileBytes.h"
#include "engine/media/ImageDecode.h"

namespace engine {

Result<std::shared_ptr<Texture>> loadImageFile(const std::string& path, int maxSide) {
  auto bytes = readFileBytes(path, kMaxImageFileBytes);
  if (!bytes) {
    debugLog("Cannot load picture: " + bytes.error());
    return fail(bytes.error());
  }
  auto name = std::filesystem::path(path).filename().string();
  auto texture = decodeImageToTexture(*bytes, name);
  if (!texture) {
    std::string why = "\"" + path + "\": " + texture.error();
    debugLog("Cannot load picture: " + why);
    return fail(why);
  }
  return scaleToFit(*texture, maxSide);
}

}  // namespace engine
