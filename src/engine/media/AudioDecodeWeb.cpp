// The browser build's own decoders: a WAV reader and libvorbis (built with
// emcc by scripts/web.sh), in place of libsndfile. MP3 and, where it can,
// Ogg Vorbis are decoded by the browser (backends/web/BrowserAudioFiles.h);
// this Ogg reader is for the browsers that cannot.
#include "engine/media/AudioDecode.h"
#include "engine/media/OggPages.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// A null pointer means the caller can't stop the decode. Relaxed order is enough, as no other data
// is read on the strength of this flag.
bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// Put together byte by byte, so p needs no alignment and the host's byte order plays no part. The
// caller must know that four bytes are there. 44 AC 00 00 gives 0xAC44, which is 44100.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The size is compared first because substr throws for a start past the end; bytes too short for
// the magic just don't match.
bool startsWith(std::string_view bytes, std::string_view magic, size_t at = 0) {
  return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
}

// rate must not be zero, so both decoders check its range before they call this. At 44100 Hz the
// limit is 26,460,000 frames, and exactly that many still pass.
bool tooLong(size_t frames, int rate) { return double(frames) / rate > kMaxAudioSeconds; }

std::string tooLongText() {
  return "sound is longer than the " + std::to_string(int(kMaxAudioSeconds / 60)) + " minute limit";
}

// ---- WAV ----

Result<std::shared_ptr<AudioClip>> decodeWav(std::string_view bytes, const std::string& name,
                                             const std::atomic<bool>* cancel) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  // The size in bytes 4 to 7 is not used: the walk below is bounded by the bytes really there.
  if (n < 12 || !startsWith(bytes, "RIFF") || !startsWith(bytes, "WAVE", 8)) return fail("not a WAV file");
  int format = 0, channels = 0, bits = 0, blockAlign = 0;
  long rate = 0;
  bool haveFmt = false;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  // Walks the blocks, each a four-byte tag, a 32-bit size and a body. Unknown ones are skipped.
  // The walk ends at the sound data, so a format block that comes after it is not found.
  while (at + 8 <= n) {
    uint32_t size = le32(p + at + 4);
    const unsigned char* body = p + at + 8;
    size_t left = n - at - 8;
    if (std::memcmp(p + at, "fmt ", 4) == 0) {
      // The fields below reach 16 bytes into the body, so both limits must hold before they are
      // read.
      if (size < 16 || size > left) return fail("WAV format block is damaged");
      format = le16(body);
      channels = le16(body + 2);
      rate = long(le32(body + 4));
      blockAlign = le16(body + 12);
      bits = le16(body + 14);
      // The extensible layout keeps its real encoding in the first two bytes of the sub-format
      // identifier, 24 bytes into a block of at least 40.
      if (format == 0xFFFE) {
        if (size < 40) return fail("WAV format block is damaged");
        format = le16(body + 24);  // the sub-format's tag
      }
      haveFmt = true;
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      // Streamed writers leave the size unknown (all ones); take what is there.
      if (size == 0xFFFFFFFFu) size = uint32_t(std::min<size_t>(left, 0xFFFFFFFEu));
      if (size > left) return fail("WAV file is cut short");
      data = body;
      dataSize = size;
      break;
    }
    if (size > left) break;
    // Blocks are padded to an even length and the pad byte is not in the size: a body of 5 bytes
    // moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!haveFmt) return fail("WAV file has no format block");
  if (!data) return fail("WAV file has no sound data");
  bool isFloat = format == 3;
  // Tag 1 is integer PCM and tag 3 is floating point. The switch in the loop below has a case for
  // each width let through here.
  bool supported =
      (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (isFloat && (bits == 32 || bits == 64));
  if (!supported) {
    return fail("WAV encoding " + std::to_string(format) + " with " + std::to_string(bits) + " bits is not supported");
  }
  // The blockAlign test ties the frame size to the step per sample (stereo at 16 bits: 2 * 16 / 8
  // = 4). This keeps the loop inside the data and the division below away from zero.
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || blockAlign != channels * bits / 8) {
    return fail("WAV format block is damaged");
  }
  // Rounds down, so a partial last frame is dropped: 10 bytes at 4 per frame are 2 frames.
  size_t frames = dataSize / size_t(blockAlign);
  if (frames == 0) return fail("WAV file holds no sound");
  // Checked before the samples are allocated, so a sound over the limit costs no memory for them.
  if (tooLong(frames, int(rate))) return fail(tooLongText());
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->frequency = int(rate);
  clip->channels = channels;
  size_t count = frames * size_t(channels);
  clip->samples.resize(count);
  int step = bits / 8;
  const unsigned char* s = data;
  for (size_t i = 0; i < count; ++i, s += step) {
    // Looks at the flag once in 65536 samples, the first included, so a load stopped beforehand
    // converts nothing.
    if ((i & 0xFFFF) == 0 && cancelled(cancel)) return fail(kStopped);
    float v = 0.0f;
    switch (bits) {
      case 8:
        // 8-bit WAV is unsigned with silence at 128: 0 becomes -1 and 255 becomes about 0.992.
        v = (float(s[0]) - 128.0f) / 128.0f;
        break;
      case 16:
        v = float(int16_t(le16(s))) / 32768.0f;
        break;
      case 24:
        // The three bytes go to the top of a 32-bit word, and the shift back down spreads the
        // sign: FF FF FF becomes -1, not 16777215.
        v = float(int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8) / 8388608.0f;
        break;
      case 32:
        if (isFloat) {
          uint32_t u = le32(s);
          std::memcpy(&v, &u, 4);
        } else {
          // A double holds each 32-bit integer exactly, so the value is rounded just once, on its
          // way to float.
          v = float(double(int32_t(le32(s))) / 2147483648.0);
        }
        break;
      case 64: {
        uint64_t u = uint64_t(le32(s)) | uint64_t(le32(s + 4)) << 32;
        double d;
        std::memcpy(&d, &u, 8);
        v = float(d);
        break;
      }
    }
    // The test is negated because NaN fails every comparison and would slip past v < -1. Values
    // above 1 pass here and are cut on the next line.
    if (!(v >= -1.0f)) v = v > 0.0f ? 1.0f : -1.0f;  // NaN and -inf included
    clip->samples[i] = std::min(v, 1.0f);
  }
  return clip;
}

// ---- Ogg Vorbis ----

struct MemoryFile {
  std::string_view bytes;
  // Stays between 0 and bytes.size(): memRead and memSeek both keep to that, so the subtraction in
  // memRead can't wrap.
  size_t at = 0;
};

size_t memRead(void* out, size_t size, size_t count, void* src) {
  auto* m = static_cast<MemoryFile*>(src);
  if (size == 0) return 0;
  // Counts whole items as fread does: with 10 bytes left, a request for 5 items of 4 bytes gets 2.
  size_t want = std::min(count, (m->bytes.size() - m->at) / size);
  std::memcpy(out, m->bytes.data() + m->at, want * size);
  m->at += want * size;
  return want;
}

int memSeek(void* src, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(src);
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)m->at : (long long)m->bytes.size();
  long long to = base + offset;
  // The very end is a valid place to seek to. A refused seek leaves the position as it was.
  if (to < 0 || to > (long long)m->bytes.size()) return -1;
  m->at = size_t(to);
  return 0;
}

long memTell(void* src) { return long(static_cast<MemoryFile*>(src)->at); }

std::string vorbisError(int code) {
  switch (code) {
    case OV_ENOTVORBIS:
      return "not an Ogg Vorbis file";
    case OV_EVERSION:
      return "Ogg Vorbis version not supported";
    case OV_EBADHEADER:
      return "Ogg Vorbis header is damaged";
    case OV_HOLE:
    case OV_EBADLINK:
    case OV_EREAD:
    case OV_EFAULT:
      return "Ogg Vorbis data is damaged";
    default:
      return "Ogg Vorbis file could not be read (" + std::to_string(code) + ")";
  }
}

Result<std::shared_ptr<AudioClip>> decodeOgg(std::string_view bytes, const std::string& name,
                                             const std::atomic<bool>* cancel) {
  if (!startsWith(bytes, "OggS")) return fail("not an Ogg Vorbis file");
  if (auto whole = oggPagesWhole(bytes); !whole) return fail(whole.error());
  MemoryFile file{bytes};
  // The close callback is null: the bytes belong to the caller, so ov_clear has nothing to close.
  ov_callbacks io{memRead, memSeek, nullptr, memTell};
  OggVorbis_File vf;
  int rc = ov_open_callbacks(&file, &vf, nullptr, 0, io);
  if (rc < 0) return fail(vorbisError(rc));
  // Clears the decoder on each way out from here on. It is set up only after a successful open,
  // and being declared last it runs while vf and file still exist.
  struct Closer {
    OggVorbis_File* vf;
    ~Closer() { ov_clear(vf); }
  } closer{&vf};

  vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1000 || info->rate > 384000) {
    return fail("Ogg Vorbis header is damaged");
  }
  // The total can be negative when it can't be told; then nothing is reserved and the check inside
  // the loop enforces the length limit.
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0 && tooLong(size_t(total), int(info->rate))) return fail(tooLongText());
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->frequency = int(info->rate);
  clip->channels = info->channels;
  if (total > 0) clip->samples.reserve(size_t(total) * size_t(info->channels));
  int section = 0;
  for (;;) {
    if (cancelled(cancel)) return fail(kStopped);
    float** pcm = nullptr;
    // Gives at most 4096 frames per channel, 0 at the end and a negative code on an error. It also
    // sets section to the stream the frames came from, which the layout check needs.
    long got = ov_read_float(&vf, &pcm, 4096, &section);
    if (got == 0) break;
    if (got < 0) return fail(vorbisError(int(got)));
    // A chained stream may change its layout; we keep one layout per clip.
    vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != clip->channels || now->rate != clip->frequency) {
      return fail("Ogg Vorbis streams of different layouts in one file are not supported");
    }
    // The decoder's buffers hold one channel each, while the clip wants them interleaved: left 0,
    // right 0, left 1, right 1.
    for (long i = 0; i < got; ++i)
      for (int c = 0; c < clip->channels; ++c) clip->samples.push_back(std::clamp(pcm[c][i], -1.0f, 1.0f));
    if (tooLong(clip->samples.size() / size_t(clip->channels), clip->frequency)) return fail(tooLongText());
  }
  if (clip->samples.empty()) return fail("Ogg Vorbis file holds no sound");
  return clip;
}

}  // namespace

// The first bytes choose the decoder. The asked type counts only when they match neither magic,
// and then a WAV or Ogg request fails in its own decoder with a fitting reason.
Result<std::shared_ptr<AudioClip>> decodeAudio(std::string_view bytes, AudioType asked, const std::string& name,
                                               const std::atomic<bool>* cancel) {
  if (bytes.empty()) return fail("the file is empty");
  AudioType real = asked;
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8))
    real = AudioType::WAV;
  else if (startsWith(bytes, "OggS"))
    real = AudioType::OGGVORBIS;
  switch (real) {
    case AudioType::WAV:
      return decodeWav(bytes, name, cancel);
    case AudioType::OGGVORBIS:
      return decodeOgg(bytes, name, cancel);
    case AudioType::MPEG:
      return fail("MP3 is decoded by the browser's own decoder");
  }
  return fail("unknown audio type");
}

const std::vector<std::string>& audioFileExtensions() {
  static const std::vector<std::string> list = {"wav", "ogg", "oga", "mp3"};
  return list;
}

}  // namespace engine
