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
  if (bytes < 1024ULL * 1024ULL) {
    std::snprintf(buf, sizeof buf, "%llu bytes", bytes);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
  }
  return buf;
}

bool readFileBytes(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error) {
  bytes.clear();
  if (path.empty()) {
    error = "No file path given";
    return false;
  }
  const std::string quoted = "\"" + path + "\"";
  std::error_code ec;
  fs::path p(path);
  auto status = fs::status(p, ec);
  if (ec || !fs::exists(status)) {
    error = "File not found: " + quoted;
    return false;
  }
  if (fs::is_directory(status)) {
    error = quoted + " is a folder, not a file";
    return false;
  }
  if (!fs::is_regular_file(status)) {
    // Pipes and devices could block or never end.
    error = quoted + " is not a regular file";
    return false;
  }
  auto size = fs::file_size(p, ec);
  if (ec) {
    error = "Cannot read " + quoted + ": " + ec.message();
    return false;
  }
  if (size > maxBytes) {
    error = quoted + " is " + describeBytes(size) + ", over the " + describeBytes(maxBytes) + " limit";
    return false;
  }

  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    error = "Cannot open " + quoted + ": " + std::strerror(errno);
    return false;
  }
  bytes.resize(size_t(size));
  size_t got = size ? std::fread(bytes.data(), 1, bytes.size(), f.get()) : 0;
  if (got != bytes.size()) {
    // The file shrank while we read it, or the read failed.
    error = "Cannot read " + quoted + ": " + (std::ferror(f.get()) ? std::strerror(errno) : "file ended early");
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace engine
