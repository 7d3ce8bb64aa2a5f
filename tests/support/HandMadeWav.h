#pragma once
// A short 16-bit mono WAV file at 22050 Hz written by hand: a saw wave of
// `samples` samples, enough for the decoder to read and play.
#include <cstdint>
#include <string>

namespace testing_support {

inline std::string wavFile(int samples) {
  auto le = [](std::string& o, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) o += char((v >> (8 * i)) & 0xff);
  };
  std::string data;
  for (int i = 0; i < samples; ++i) le(data, uint32_t(uint16_t(int16_t((i % 50) * 400 - 10000))), 2);
  std::string o = "RIFF";
  le(o, uint32_t(36 + data.size()), 4);
  o += "WAVEfmt ";
  le(o, 16, 4);
  le(o, 1, 2);
  le(o, 1, 2);
  le(o, 22050, 4);
  le(o, 44100, 4);
  le(o, 2, 2);
  le(o, 16, 2);
  o += "data";
  le(o, uint32_t(data.size()), 4);
  return o + data;
}

}  // namespace testing_support
