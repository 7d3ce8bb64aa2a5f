/*
 * Makes pictures and sounds in memory and hands them back as strings of file bytes, so a test can
 * cut or damage them before writeFile puts them on disk. Pictures go from gradient through stb's
 * PNG writer. Sounds start as interleaved floats from tone; wavBytes lays out the WAV header by
 * hand, while the other formats pass through encoded, which lets libsndfile write to a MemoryOut
 * instead of a file. Failed opens and writes throw, so a test stops before it loads a broken
 * input.
 */
#include "MediaTestFiles.h"

#include <sndfile.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace media_test {

TempDir::TempDir() {
  std::random_device rd;
  // Two random draws in the name keep test processes running at the same time out of each other's
  // folders.
  path = fs::temp_directory_path() / ("popit-media-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  fs::create_directories(path);
}

TempDir::~TempDir() {
  // The error_code form reports a failed removal instead of throwing; an exception leaving a
  // destructor would end the whole test program.
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::vector<uint8_t> gradient(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
      // The max keeps a picture one pixel wide from dividing by zero. With width 37, x = 18 gives
      // 127 and x = 36 gives 255.
      p[0] = uint8_t(x * 255 / std::max(1, width - 1));
      p[1] = uint8_t(y * 255 / std::max(1, height - 1));
      p[2] = uint8_t((x + y) & 0xFF);
      p[3] = 255;
    }
  return px;
}

std::string pngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
  std::string out;
  // stb takes a plain function pointer, so the lambda captures nothing and reaches the string
  // through ctx. It appends, so output may arrive in several pieces.
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
  };
  if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4))
    throw std::runtime_error("PNG encode failed");
  return out;
}

std::string pngBytes(int width, int height) { return pngBytes(width, height, gradient(width, height)); }

// Channel c sounds at hz * (c + 1), so stereo has 440 Hz and 880 Hz and swapped channels would
// show. The frame count is cut to a whole number: 0.25 s at 22050 gives 5512 frames, not 5512.5.
std::vector<float> tone(double seconds, int rate, int channels, double hz) {
  size_t frames = size_t(seconds * rate);
  std::vector<float> s(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * size_t(channels) + size_t(c)] = float(0.5 * std::sin(2.0 * M_PI * hz * (c + 1) * double(i) / rate));
  return s;
}

namespace {
// WAV numbers are little-endian whatever the host's byte order, so the low byte goes first.
void put16(std::string& o, uint32_t v) {
  o.push_back(char(v & 0xFF));
  o.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& o, uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}
}  // namespace

// Whole-number samples can be 8, 16 or 24 bits wide. With isFloat set, bits must be 32, since four
// bytes are written per sample and the header takes its sizes from bits.
std::string wavBytes(const std::vector<float>& samples, int rate, int channels, int bits, bool isFloat) {
  std::string data;
  for (float f : samples) {
    if (isFloat) {
      uint32_t u;
      std::memcpy(&u, &f, 4);
      put32(data, u);
    } else if (bits == 8) {
      // 8-bit WAV is unsigned with silence at 128, unlike the wider signed widths: 0.5 becomes 64
      // + 128 = 192.
      data.push_back(char(uint8_t(std::lround(f * 127.0f) + 128)));
    } else if (bits == 16) {
      put16(data, uint32_t(int16_t(std::lround(f * 32767.0f))) & 0xFFFF);
    } else if (bits == 24) {
      // The conversion to unsigned keeps the two's complement bits, so the low three bytes are the
      // signed 24-bit value: -1 gives FF FF FF.
      uint32_t v = uint32_t(int32_t(std::lround(f * 8388607.0f)));
      data.push_back(char(v & 0xFF));
      data.push_back(char((v >> 8) & 0xFF));
      data.push_back(char((v >> 16) & 0xFF));
    }
  }
  std::string o = "RIFF";
  // The RIFF size counts what follows this field: "WAVE", the fmt block with its header, the data
  // header and the samples. The full header is 44 bytes, with the channel count at 22 and the data
  // size at 40; tests patch and cut at these offsets.
  put32(o, uint32_t(4 + 8 + 16 + 8 + data.size()));
  o += "WAVEfmt ";
  put32(o, 16);
  // Format tag 1 is whole-number PCM and 3 is IEEE float.
  put16(o, isFloat ? 3 : 1);
  put16(o, uint32_t(channels));
  put32(o, uint32_t(rate));
  put32(o, uint32_t(rate * channels * bits / 8));
  put16(o, uint32_t(channels * bits / 8));
  put16(o, uint32_t(bits));
  o += "data";
  put32(o, uint32_t(data.size()));
  return o + data;
}

namespace {
// Writes with libsndfile into memory, as the encoders' own tools would.
struct MemoryOut {
  std::string bytes;
  // One position serves reads and writes. A seek may leave it past the end; the next write then
  // grows the string to reach it.
  sf_count_t at = 0;
};

// An encoder may seek back to fill in header fields, so all five callbacks work on the same
// MemoryOut. The channel count must not be zero, because the sample count is divided by it.
std::string encoded(const std::vector<float>& samples, int rate, int channels, int format) {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* u) { return sf_count_t(static_cast<MemoryOut*>(u)->bytes.size()); };
  io.seek = [](sf_count_t off, int whence, void* u) {
    auto* m = static_cast<MemoryOut*>(u);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : sf_count_t(m->bytes.size());
    m->at = std::max<sf_count_t>(0, base + off);
    return m->at;
  };
  io.read = [](void* out, sf_count_t n, void* u) {
    auto* m = static_cast<MemoryOut*>(u);
    // A position past the end makes the difference negative; the clamp turns that into a read of 0
    // bytes.
    sf_count_t got = std::clamp<sf_count_t>(sf_count_t(m->bytes.size()) - m->at, 0, n);
    std::memcpy(out, m->bytes.data() + m->at, size_t(got));
    m->at += got;
    return got;
  };
  io.write = [](const void* in, sf_count_t n, void* u) {
    auto* m = static_cast<MemoryOut*>(u);
    if (size_t(m->at + n) > m->bytes.size()) m->bytes.resize(size_t(m->at + n));
    std::memcpy(m->bytes.data() + m->at, in, size_t(n));
    m->at += n;
    return n;
  };
  io.tell = [](void* u) { return static_cast<MemoryOut*>(u)->at; };
  MemoryOut out;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  // libsndfile keeps the address of out and calls back into it until sf_close, so it has to
  // outlive the handle.
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &out);
  // There is no handle after a failed open; a null one asks libsndfile for the error of that last
  // open.
  if (!sf) throw std::runtime_error(std::string("cannot encode: ") + sf_strerror(nullptr));
  sf_writef_float(sf, samples.data(), sf_count_t(samples.size() / size_t(channels)));
  // Closing flushes what the encoder still holds and completes the header, so the bytes are whole
  // only after this call.
  sf_close(sf);
  return out.bytes;
}
}  // namespace

std::string oggBytes(const std::vector<float>& samples, int rate, int channels) {
  return encoded(samples, rate, channels, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

// Opus accepts 8, 12, 16, 24 and 48 kHz only, so a tone at 44100 cannot go through here.
std::string opusBytes(const std::vector<float>& samples, int rate, int channels) {
  return encoded(samples, rate, channels, SF_FORMAT_OGG | SF_FORMAT_OPUS);
}

std::string flacBytes(const std::vector<float>& samples, int rate, int channels) {
  return encoded(samples, rate, channels, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

std::string mp3Bytes(const std::vector<float>& samples, int rate, int channels) {
  return encoded(samples, rate, channels, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}

std::string soundBytes(const std::vector<float>& samples, int rate, int channels, int sndfileFormat) {
  return encoded(samples, rate, channels, sndfileFormat);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(fs::path(path), std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one check covers both the open
  // and the write.
  if (!f) throw std::runtime_error("cannot write test file");
}

}  // namespace media_test
