/*
 * Loads sound files by sharing the work between the game's own reader and the browser's decoder.
 * load() settles read failures, empty files, WAVs and damaged Ogg files at once; other files go to
 * the page under an id, and the answer comes back through the C functions at the end into
 * decoded() or failed(). Each outcome passes through finish(), which only stores it in the pending
 * entry. poll() later copies it to the request and drops the entry, so a request never turns done
 * inside load().
 */
#include "backends/web/BrowserAudioFiles.h"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/media/FileBytes.h"
#include "engine/media/OggPages.h"

extern "C" void popit_page_decode_audio(int id, const void* bytes, int size);

namespace backends::web {

namespace {
BrowserAudioFiles* g_loader = nullptr;

bool startsWith(const std::string& bytes, const char* magic, size_t at = 0) {
  return bytes.compare(at, std::char_traits<char>::length(magic), magic) == 0;
}
}  // namespace

BrowserAudioFiles::BrowserAudioFiles() { g_loader = this; }
BrowserAudioFiles::~BrowserAudioFiles() {
  // A newer loader may have taken the pointer over; only the one still registered clears it, so
  // the newer one keeps getting its answers.
  if (g_loader == this) g_loader = nullptr;
}

std::shared_ptr<AudioClipRequest> BrowserAudioFiles::load(const std::string& path, AudioType type) {
  auto request = std::make_shared<AudioClipRequest>();
  request->path = path;
  request->type = type;
  const int id = nextId_++;
  Pending& p = pending_[id];
  p.request = request;
  auto bytes = readFileBytes(path, kMaxAudioFileBytes);
  if (!bytes) {
    finish(p, fail(bytes.error()));
    return request;
  }
  p.bytes = std::move(*bytes);
  const std::string name = std::filesystem::path(path).filename().string();
  // The bytes decide, as on the desktop: a WAV is read here whatever its name.
  if (p.bytes.empty() || (startsWith(p.bytes, "RIFF") && startsWith(p.bytes, "WAVE", 8))) {
    finish(p, decodeAudio(p.bytes, type, name));
    return request;
  }
  p.isOgg = startsWith(p.bytes, "OggS");
  // A damaged Ogg file is refused as the built-in reader refuses it.
  if (p.isOgg)
    if (auto whole = oggPagesWhole(p.bytes); !whole) {
      finish(p, fail(whole.error()));
      return request;
    }
  popit_page_decode_audio(id, p.bytes.data(), int(p.bytes.size()));
  return request;
}

// Frees the file's bytes, so anything that needs them must be decoded before the call, as failed()
// does for Ogg. Errors get the path in front, except kStopped, which is passed on bare.
void BrowserAudioFiles::finish(Pending& p, Result<std::shared_ptr<AudioClip>> result) {
  p.answered = true;
  p.bytes.clear();
  p.bytes.shrink_to_fit();
  if (!result && result.error() != kStopped) result = fail("\"" + p.request->path + "\": " + result.error());
  p.result = std::move(result);
}

void BrowserAudioFiles::decoded(int id, const float* interleaved, int frames, int channels, int rate) {
  auto it = pending_.find(id);
  if (it == pending_.end() || it->second.answered) return;
  Pending& p = it->second;
  if (p.request->released) return finish(p, fail(kStopped));
  if (channels < 1 || channels > 8 || rate < 1000 || frames < 1)
    return finish(p, fail("the browser decoded no sound it can play"));
  // The rate is at least 1000 by now, so the division is sound. Counting in double keeps
  // fractions: 480000 frames at 48000 make 10 seconds.
  if (double(frames) / rate > kMaxAudioSeconds)
    return finish(p, fail("sound is longer than the " + std::to_string(int(kMaxAudioSeconds / 60)) + " minute limit"));
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::filesystem::path(p.request->path).filename().string();
  clip->frequency = rate;
  clip->channels = channels;
  clip->samples.resize(size_t(frames) * size_t(channels));
  for (size_t i = 0; i < clip->samples.size(); ++i) {
    float v = interleaved[i];
    // NaN fails the comparison and becomes -1, where std::min alone would let it through; 1.5
    // becomes 1 and -3 becomes -1.
    clip->samples[i] = v >= -1.0f ? std::min(v, 1.0f) : -1.0f;  // NaN too
  }
  finish(p, clip);
}

void BrowserAudioFiles::failed(int id, const std::string& why) {
  auto it = pending_.find(id);
  if (it == pending_.end() || it->second.answered) return;
  Pending& p = it->second;
  if (p.request->released) return finish(p, fail(kStopped));
  const std::string name = std::filesystem::path(p.request->path).filename().string();
  // Ogg Vorbis where the browser has no decoder for it: the built-in one.
  if (p.isOgg) return finish(p, decodeAudio(p.bytes, AudioType::OGGVORBIS, name));
  engine::debugLog("popit: the browser could not decode \"" + name + "\" (" + why + ")");
  finish(p, fail(p.request->type == AudioType::MPEG ? "not an MPEG audio file" : "not a sound this browser can play"));
}

void BrowserAudioFiles::poll() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& p = it->second;
    if (!p.answered) {
      ++it;
      continue;
    }
    // A released request is left untouched and its entry just dropped. Otherwise the clip or error
    // is set before done, so whoever sees done finds the outcome in place.
    if (!p.request->released) {
      if (p.result) {
        p.request->clip = *p.result;
      } else {
        p.request->error = p.result.error();
      }
      p.request->done = true;
    }
    it = pending_.erase(it);
  }
}

}  // namespace backends::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void popit_web_audio_decoded(int id, const float* interleaved, int frames, int channels,
                                                  int rate) {
  if (backends::web::g_loader) backends::web::g_loader->decoded(id, interleaved, frames, channels, rate);
}
EMSCRIPTEN_KEEPALIVE void popit_web_audio_failed(int id, const char* why) {
  if (backends::web::g_loader) backends::web::g_loader->failed(id, why ? why : "");
}
}
