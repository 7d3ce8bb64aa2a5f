#pragma once
// Picture files of the device decoded into textures.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Media.h"
#include "engine/core/Result.h"

namespace engine {

// Picture files larger than this are refused without being read.
constexpr size_t kMaxImageFileBytes = 64u * 1024u * 1024u;

// Loads the picture file at `path` into a texture named after the file.
// maxSide > 0 is the larger side it is shown at (a larger picture is decoded
// reduced and scaled to it); 0 keeps the file's own size. Within the pixel
// budget of decodeImage. Fails when the file is missing, a folder, too
// large, cut short, over the budget or not a picture; the reason, one line
// naming the path, also goes to the debug log.
Result<std::shared_ptr<Texture>> loadImageFile(const std::string& path, int maxSide = 0,
                                               const std::atomic<bool>* cancel = nullptr);

// The same without the log line: for worker threads, whose caller logs.
Result<std::shared_ptr<Texture>> readImageFile(const std::string& path, int maxSide = 0,
                                               const std::atomic<bool>* cancel = nullptr);

}  // namespace engine
