/*
 * Turns the bytes of a sound file into a clip of interleaved float samples within [-1, 1], using
 * libsndfile. decodeAudio first checks the sizes that WAV and Ogg containers state about
 * themselves, then decode opens the bytes as a virtual file through the mem callbacks and reads
 * them chunk by chunk. Between chunks it looks at the cancel flag and at the length so far.
 * Failures, running out of memory included, come back as a Result with a line of text. The list of
 * file extensions is asked of the library once and then kept.
 */
#include "engine/media/AudioDecode.h"
#include "engine/media/OggPages.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace engine {

namespace {

// A null pointer means the decode can't be stopped. Relaxed order is enough because the flag
// guards no other data.
bool cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// Built byte by byte, so neither the host's byte order nor alignment matters: 10 27 00 00 gives
// 0x2710, which is 10000.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The size test comes first, so input that is too short gives false and substr can't throw.
bool startsWith(std::string_view bytes, std::string_view magic, size_t at = 0) {
  return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
}

// Exactly the limit still passes: at 44100 Hz that is 26460000 frames, and one more is refused.
bool tooLong(double frames, int rate) { return frames / rate > kMaxAudioSeconds; }

std::string tooLongText() {
  return "sound is longer than the " + std::to_string(int(kMaxAudioSeconds / 60)) + " minute limit";
}

// libsndfile plays what is there of a file cut short without a word; a
// sound that stops midway is a damaged file, so the containers whose sizes
// say where they end are checked first.
Result<void> wavWhole(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Chunks begin at byte 12, after "RIFF", the file size and "WAVE"; the caller has checked those.
  size_t n = bytes.size(), at = 12;
  while (at + 8 <= n) {
    uint32_t size = le32(p + at + 4);
    size_t left = n - at - 8;
    if (std::memcmp(p + at, "data", 4) == 0) {
      // Streamed writers leave the size unknown (all ones); take what is there.
      if (size != 0xFFFFFFFFu && size > left) return fail("WAV file is cut short");
      // The walk ends at the sound data, so chunks that follow it aren't checked.
      return {};
    }
    if (size > left) return fail("WAV file is cut short");
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return fail("WAV file has no sound data");
}

// libsndfile reads from the bytes in memory through these.
struct MemoryFile {
  std::string_view bytes;
  sf_count_t at = 0;
};

sf_count_t memLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }

// A seek past the end stops at the end; one before the start fails and leaves the position as it
// was.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t size = sf_count_t(m->bytes.size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : size;
  sf_count_t to = base + offset;
  if (to < 0) return -1;
  m->at = std::min(to, size);
  return m->at;
}

sf_count_t memRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t left = sf_count_t(m->bytes.size()) - m->at;
  // Asking for more than is left gives what is left, and 0 at the end, which the library takes as
  // end of file.
  sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(left, 0));
  std::memcpy(out, m->bytes.data() + m->at, size_t(n));
  m->at += n;
  return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

std::string openError(int code) {
  if (code == SF_ERR_UNRECOGNISED_FORMAT) return "not a sound file of a format we read";
  // libsndfile's texts are one line each.
  return std::string("damaged sound file (") + sf_error_number(code) + ")";
}

Result<std::shared_ptr<AudioClip>> decode(std::string_view bytes, const std::string& name,
                                          const std::atomic<bool>* cancel) {
  // Declared before the closer below, so it is destroyed after sf_close, which may still use it.
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  // A failed open leaves no handle, so the error is asked for with a null one.
  if (!sf) return fail(openError(sf_error(nullptr)));
  struct Closer {
    SNDFILE* sf;
    ~Closer() { sf_close(sf); }
  } closer{sf};
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) return fail("not a sound file of a format we read");
  if (info.channels < 1 || info.channels > 8) {
    return fail("sound has " + std::to_string(info.channels) + " channels; at most 8 are played");
  }
  if (info.samplerate < 1000 || info.samplerate > 384000)
    return fail("damaged sound file (a sample rate out of range)");
  // A header may under- or overstate the length (MPEG often has none): it
  // refuses early, and the count while reading decides.
  if (info.frames > 0 && info.frames != SF_COUNT_MAX && tooLong(double(info.frames), info.samplerate)) {
    return fail(tooLongText());
  }
  // Integer samples as floats in [-1, 1) and no clipping of float files here:
  // we clamp below, NaN included.
  sf_command(sf, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->frequency = info.samplerate;
  clip->channels = info.channels;
  const size_t channels = size_t(info.channels);
  // At 44100 Hz a chunk is about 0.19 seconds of sound, which bounds the work done between two
  // looks at the cancel flag.
  constexpr sf_count_t kChunkFrames = 8192;
  std::vector<float> chunk(size_t(kChunkFrames) * channels);
  for (;;) {
    if (cancelled(cancel)) return fail(kStopped);
    sf_count_t got = sf_readf_float(sf, chunk.data(), kChunkFrames);
    if (got <= 0) break;
    // libsndfile counts frames, the clip counts single samples: 8192 stereo frames are 16384
    // floats.
    size_t count = size_t(got) * channels;
    size_t at = clip->samples.size();
    clip->samples.resize(at + count);
    for (size_t i = 0; i < count; ++i) {
      float v = chunk[i];
      // The test is negated because comparisons with NaN are false: NaN enters the branch and
      // leaves as -1. Positive infinity skips it and is cut to 1 by the line below.
      if (!(v >= -1.0f)) v = v > 0.0f ? 1.0f : -1.0f;  // NaN and -inf included
      clip->samples[at + i] = std::min(v, 1.0f);
    }
    if (tooLong(double(clip->samples.size()) / double(channels), clip->frequency)) return fail(tooLongText());
  }
  // The loop ends the same way at the end of the file and on a read error; this tells them apart.
  if (int err = sf_error(sf); err != SF_ERR_NO_ERROR) return fail(openError(err));
  if (clip->samples.empty()) return fail("sound file holds no sound");
  // Growing by resize can leave spare capacity, which a long clip would hold for its whole life.
  clip->samples.shrink_to_fit();
  return clip;
}

}  // namespace

Result<std::shared_ptr<AudioClip>> decodeAudio(std::string_view bytes, AudioType, const std::string& name,
                                               const std::atomic<bool>* cancel) {
  if (bytes.empty()) return fail("the file is empty");
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WAVE", 8)) {
    if (auto whole = wavWhole(bytes); !whole) return fail(whole.error());
  } else if (startsWith(bytes, "OggS")) {
    if (auto whole = oggPagesWhole(bytes); !whole) return fail(whole.error());
  }
  try {
    // The sample buffer grows with the length of the sound, so an allocation can fail in here; the
    // clip and the library handle are released on the way out.
    return decode(bytes, name, cancel);
  } catch (const std::bad_alloc&) {
    return fail("not enough memory to decode the sound");
  }
}

const std::vector<std::string>& audioFileExtensions() {
  // Built on the first call; C++ makes other threads wait until it is done.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    int majors = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majors, sizeof majors);
    // Keeps the first of each extension, since several formats can share one, as WAV and WAVEX do.
    auto add = [&out](const std::string& e) {
      if (!e.empty() && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    };
    for (int i = 0; i < majors; ++i) {
      SF_FORMAT_INFO f{};
      f.format = i;
      if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &f, sizeof f) != 0 || !f.extension) continue;
      switch (f.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_RAW:
          // This continues the for loop, not just the switch, so the add after the switch is
          // skipped as well.
          continue;  // header-less: nothing says what it holds
        case SF_FORMAT_OGG:
          add("ogg");
          add("oga");
          break;
        case SF_FORMAT_MPEG:
          add("mp3");
          add("mp2");
          break;
        case SF_FORMAT_AIFF:
          add("aif");
          break;
        default:
          break;
      }
      add(f.extension);
    }
    // Opus is an encoding inside a container and not a major format, so the loop above can't find
    // it.
    int subtypes = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &subtypes, sizeof subtypes);
    for (int i = 0; i < subtypes; ++i) {
      SF_FORMAT_INFO f{};
      f.format = i;
      if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &f, sizeof f) == 0 &&
          (f.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS)
        add("opus");
    }
    return out;
  }();
  return list;
}

}  // namespace engine
