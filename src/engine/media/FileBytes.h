#pragma once
// Reading a device file whole, for the image and audio loaders. Paths are
// handed to the file system as they are (UTF-8 bytes, spaces and quotes
// included); nothing goes through a shell.
#include <cstddef>
#include <string>

namespace engine {

// Reads the file at `path` into `bytes`. Refuses folders and files larger
// than `maxBytes` without reading them. On failure returns false and puts a
// readable reason (naming the path) in `error`.
bool readFileBytes(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error);

// "12.5 MB": sizes as they read in log lines.
std::string describeBytes(unsigned long long bytes);

}  // namespace engine
