#pragma once
// Small picture and sound files that the media tests write for themselves,
// in a temporary folder made for each test.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace media_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
struct TempDir {
  fs::path path;
  TempDir();
  ~TempDir();
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// A width x height RGBA picture with a gradient, so that scaling shows.
std::vector<uint8_t> gradient(int width, int height);
std::string pngBytes(int width, int height, const std::vector<uint8_t>& rgba);
std::string pngBytes(int width, int height);

// A sine tone of `seconds` at `rate`, in PCM 16 unless another sample width is given.
std::vector<float> tone(double seconds, int rate, int channels, double hz = 440.0);
std::string wavBytes(const std::vector<float>& samples, int rate, int channels, int bits = 16, bool isFloat = false);
// Encoded with libsndfile.
std::string oggBytes(const std::vector<float>& samples, int rate, int channels);
std::string opusBytes(const std::vector<float>& samples, int rate, int channels);
std::string flacBytes(const std::vector<float>& samples, int rate, int channels);
std::string mp3Bytes(const std::vector<float>& samples, int rate, int channels);
// Any libsndfile format (SF_FORMAT_* major | subtype).
std::string soundBytes(const std::vector<float>& samples, int rate, int channels, int sndfileFormat);

void writeFile(const std::string& path, const std::string& bytes);

}  // namespace media_test
