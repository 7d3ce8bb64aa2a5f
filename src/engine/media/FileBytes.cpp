/*
 * Loads a whole regular file into a string, or gives a failure with the path in quotes. The checks
 * run before the open, so a folder, a pipe or an oversized file is turned away unopened. The size
 * measured there fixes the buffer, and a read that comes up short of it is a failure, not a
 * partial result.
 */
#include "engine/media/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace engine {

namespace fs = std::filesystem;

std::string describeBytes(unsigned long long bytes) {
  char buf[64];
  // 1048575 prints as "1048575 bytes", 1048576 as "1.0 MB".
  if (bytes < 1024ULL * 1024ULL) {
    std::snprintf(buf, sizeof buf, "%llu bytes", bytes);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
  }
  return buf;
}

Result<std::string> readFileBytes(const std::string& path, size_t maxBytes) {
  if (path.empty()) return fail("No file path given");
  const std::string quoted = "\"" + path + "\"";
  std::error_code ec;
  fs::path p(path);
  auto status = fs::status(p, ec);
  if (ec || !fs::exists(status)) return fail("File not found: " + quoted);
  if (fs::is_directory(status)) return fail(quoted + " is a folder, not a file");
  if (!fs::is_regular_file(status)) {
    // Pipes and devices could block or never end.
    return fail(quoted + " is not a regular file");
  }
  auto size = fs::file_size(p, ec);
  if (ec) return fail("Cannot read " + quoted + ": " + ec.message());
  if (size > maxBytes) {
    return fail(quoted + " is " + describeBytes(size) + ", over the " + describeBytes(maxBytes) + " limit");
  }

  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return fail("Cannot open " + quoted + ": " + std::strerror(errno));
  std::string bytes(size_t(size), '\0');
  // An empty file skips the read and succeeds with an empty string; bytes appended after the size
  // was taken are left out.
  size_t got = size ? std::fread(bytes.data(), 1, bytes.size(), f.get()) : 0;
  if (got != bytes.size()) {
    // The file shrank while we read it, or the read failed.
    return fail("Cannot read " + quoted + ": " + (std::ferror(f.get()) ? std::strerror(errno) : "file ended early"));
  }
  return bytes;
}

}  // namespace engine
