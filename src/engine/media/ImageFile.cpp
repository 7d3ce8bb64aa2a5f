#include "engine/media/ImageFile.h"

#include <filesystem>

#include "engine/media/FileBytes.h"
#include "engine/media/ImageDecode.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Texture> loadImageFile(const std::string& path, int maxSide, std::string* error) {
  std::string bytes, why;
  if (!readFileBytes(path, kMaxImageFileBytes, bytes, why)) {
    debugLog("Cannot load picture: " + why);
    if (error) *error = why;
    return nullptr;
  }
  auto name = std::filesystem::path(path).filename().string();
  auto texture = decodeImageToTexture(bytes, name, &why);
  if (!texture) {
    why = "\"" + path + "\": " + why;
    debugLog("Cannot load picture: " + why);
    if (error) *error = why;
    return nullptr;
  }
  return scaleToFit(texture, maxSide);
}

}  // namespace engine
