/*
 * Reads a picture file whole, decodes it within the shared pixel budget and hands back a texture
 * or an error. readImageFile does the work silently, and loadImageFile wraps it to add the log
 * line.
 */
#include "engine/media/ImageFile.h"

#include <filesystem>
#include <new>

#include "engine/core/Log.h"
#include "engine/media/FileBytes.h"
#include "engine/media/ImageDecode.h"

namespace engine {

Result<std::shared_ptr<Texture>> readImageFile(const std::string& path, int maxSide, const std::atomic<bool>* cancel) {
  Result<std::string> bytes = fail("");
  try {
    bytes = readFileBytes(path, kMaxImageFileBytes);
  } catch (const std::bad_alloc&) {
    return fail("\"" + path + "\": not enough memory to read the file");
  }
  if (!bytes) return fail(bytes.error());
  auto name = std::filesystem::path(path).filename().string();
  auto texture = decodeImage(*bytes, name, maxSide, kMaxImagePixels, cancel);
  if (!texture) {
    // A stop keeps its exact text, with no path in front, because loadImageFile compares against
    // it to stay out of the log.
    if (texture.error() == kPictureStopped) return texture;
    return fail("\"" + path + "\": " + texture.error());
  }
  return texture;
}

Result<std::shared_ptr<Texture>> loadImageFile(const std::string& path, int maxSide, const std::atomic<bool>* cancel) {
  auto texture = readImageFile(path, maxSide, cancel);
  if (!texture && texture.error() != kPictureStopped) debugLog("Cannot load picture: " + texture.error());
  return texture;
}

}  // namespace engine
