#include "MediaTestFiles.h"

#include <lame/lame.h>
#include <stb_image_write.h>
#include <vorbis/vorbisenc.h>

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace media_test {

TempDir::TempDir() {
  std::random_device rd;
  path = fs::temp_directory_path() / ("popit-media-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  fs::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::vector<uint8_t> gradient(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
      p[0] = uint8_t(x * 255 / std::max(1, width - 1));
      p[1] = uint8_t(y * 255 / std::max(1, height - 1));
      p[2] = uint8_t((x + y) & 0xFF);
      p[3] = 255;
    }
  return px;
}

std::string pngBytes(int width, int height, const std::vector<uint8_t>& rgba) {
  std::string out;
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
  };
  if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4))
    throw std::runtime_error("PNG encode failed");
  return out;
}

std::string pngBytes(int width, int height) { return pngBytes(width, height, gradient(width, height)); }

std::vector<float> tone(double seconds, int rate, int channels, double hz) {
  size_t frames = size_t(seconds * rate);
  std::vector<float> s(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * size_t(channels) + size_t(c)] = float(0.5 * std::sin(2.0 * M_PI * hz * (c + 1) * double(i) / rate));
  return s;
}

namespace {
void put16(std::string& o, uint32_t v) {
  o.push_back(char(v & 0xFF));
  o.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& o, uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}
}  // namespace

std::string wavBytes(const std::vector<float>& samples, int rate, int channels, int bits, bool isFloat) {
  std::string data;
  for (float f : samples) {
    if (isFloat) {
      uint32_t u;
      std::memcpy(&u, &f, 4);
      put32(data, u);
    } else if (bits == 8) {
      data.push_back(char(uint8_t(std::lround(f * 127.0f) + 128)));
    } else if (bits == 16) {
      put16(data, uint32_t(int16_t(std::lround(f * 32767.0f))) & 0xFFFF);
    } else if (bits == 24) {
      uint32_t v = uint32_t(int32_t(std::lround(f * 8388607.0f)));
      data.push_back(char(v & 0xFF));
      data.push_back(char((v >> 8) & 0xFF));
      data.push_back(char((v >> 16) & 0xFF));
    }
  }
  std::string o = "RIFF";
  put32(o, uint32_t(4 + 8 + 16 + 8 + data.size()));
  o += "WAVEfmt ";
  put32(o, 16);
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

std::string oggBytes(const std::vector<float>& samples, int rate, int channels) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) throw std::runtime_error("vorbis init failed");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  std::string out;
  ogg_page og;
  auto writePage = [&] {
    out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len))
        .append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
  };
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  while (ogg_stream_flush(&os, &og)) writePage();

  size_t frames = samples.size() / size_t(channels), at = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          writePage();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::string mp3Bytes(const std::vector<float>& samples, int rate, int channels) {
  lame_global_flags* gf = lame_init();
  lame_set_num_channels(gf, channels);
  lame_set_in_samplerate(gf, rate);
  lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_out_samplerate(gf, rate);
  lame_set_brate(gf, 128);
  lame_set_quality(gf, 7);
  if (lame_init_params(gf) < 0) throw std::runtime_error("lame init failed");
  int frames = int(samples.size() / size_t(channels));
  std::vector<unsigned char> buf(size_t(1.25 * frames + 7200));
  int n = channels == 1
              ? lame_encode_buffer_ieee_float(gf, samples.data(), samples.data(), frames, buf.data(), int(buf.size()))
              : lame_encode_buffer_interleaved_ieee_float(gf, samples.data(), frames, buf.data(), int(buf.size()));
  if (n < 0) throw std::runtime_error("lame encode failed");
  std::string out(reinterpret_cast<char*>(buf.data()), size_t(n));
  n = lame_encode_flush(gf, buf.data(), int(buf.size()));
  out.append(reinterpret_cast<char*>(buf.data()), size_t(std::max(n, 0)));
  lame_close(gf);
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(fs::path(path), std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  if (!f) throw std::runtime_error("cannot write test file");
}

}  // namespace media_test
