#pragma once
// Reading a device file whole, for the image and audio loaders. Paths are
// handed to the file system as they are (UTF-8 bytes, spaces and quotes
// included); nothing goes through a shell.
#include <cstddef>
#include <string>

#include "engine/core/Result.h"

namespace engine {

// The bytes of the file at `path`. Refuses folders and files larger than
// `maxBytes` without reading them; a failure's reason names the path.
Result<std::string> readFileBytes(const std::string& path, size_t maxBytes);

// "12.5 MB": sizes as they read in log lines.
std::string describeBytes(unsigned long long bytes);

}  // namespace engine
