/*
 * Plays the engine's sounds through OpenAL, converting a clip to 16-bit samples in a buffer that
 * later plays reuse. Until unlock has made a context, play only notes looping sounds, and unlock
 * starts those once it succeeds. From then on a source's main sound goes to an AL source kept for
 * it, while a one-shot borrows a voice from a fixed pool.
 */
#include "backends/web/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Log.h"

namespace backends::web {

using engine::debugLog;

namespace {
constexpr int kVoices = 24;
}

std::unique_ptr<WebAudio> WebAudio::open() { return std::unique_ptr<WebAudio>(new WebAudio()); }

void WebAudio::unlock() {
  // A failed start is remembered too, so later touches return here instead of trying again.
  if (context_ || failed_) return;
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  if (!context) {
    if (device) alcCloseDevice(device);
    failed_ = true;
    debugLog(device ? "no sound: Web Audio does not start" : "no sound: this browser has no Web Audio");
    return;
  }
  alcMakeContextCurrent(context);
  device_ = device;
  context_ = context;
  voices_.resize(kVoices);
  // The three voice vectors run in parallel: one index means the same voice in each.
  voiceOwner_.assign(kVoices, nullptr);
  voiceGain_.assign(kVoices, 1.0f);
  alGenSources(kVoices, voices_.data());
  // With context_ already set, play starts these loops instead of putting them back to wait. The
  // exchange empties waiting_ before the first of them plays.
  for (auto& [source, voice] : std::exchange(waiting_, {}))
    if (source->clip) play(*source, *source->clip, false, voice);
}

WebAudio::~WebAudio() {
  // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still holds.
  for (auto& [source, id] : main_) alDeleteSources(1, &id);
  if (!voices_.empty()) alDeleteSources(ALsizei(voices_.size()), voices_.data());
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned WebAudio::bufferFor(const AudioClip& clip) {
  Buffer& b = buffers_[&clip];
  // A clip made by code is rendered the first time it plays.
  const std::vector<float>& samples = clip.pcm();
  // The same sample address and count mean the clip is unchanged; otherwise the new samples are
  // loaded under the same buffer id.
  if (b.id && b.data == samples.data() && b.samples == samples.size()) return b.id;
  if (!b.id) alGenBuffers(1, &b.id);
  std::vector<int16_t> pcm(samples.size());
  // Clamping keeps loud samples from wrapping round in 16 bits: 1.5 becomes 32767, and 0.5 becomes
  // 16384.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767));
  const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(b.id, format, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), std::max(1, clip.frequency));
  b.data = samples.data();
  b.samples = samples.size();
  return b.id;
}

// Searches round the pool from just after the voice last handed out. After voice 23, nextVoice_ is
// 24, and the modulo brings it back to 0.
unsigned WebAudio::freeVoice() {
  for (size_t k = 0; k < voices_.size(); ++k) {
    size_t i = (nextVoice_ + k) % voices_.size();
    ALint state = 0;
    alGetSourcei(voices_[i], AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      nextVoice_ = i + 1;
      return unsigned(i);
    }
  }
  // All busy: the oldest one-shot gives way.
  size_t i = nextVoice_ % voices_.size();
  nextVoice_ = i + 1;
  return unsigned(i);
}

float WebAudio::gainOf(const AudioSource& source) const { return source.mute() ? 0.0f : source.volume; }

void WebAudio::play(AudioSource& source, const AudioClip& clip, bool oneShot, Voice voice) {
  if (!context_) {
    // Before the first touch: a loop waits for it, a sound of a moment is gone by then.
    if (!oneShot && source.loop && !failed_) waiting_[&source] = voice;
    return;
  }
  if (clip.pcm().empty()) return;
  const unsigned buffer = bufferFor(clip);
  unsigned id = 0;
  if (oneShot) {
    const unsigned v = freeVoice();
    id = voices_[v];
    voiceOwner_[v] = &source;
    // Kept apart from the source's volume so that setMute can work out the gain again: volume 0.5
    // and share 0.5 give 0.25 after unmuting.
    voiceGain_[v] = std::clamp(voice.volume, 0.0f, 1.0f);
    alSourceStop(id);
    alSourcei(id, AL_LOOPING, AL_FALSE);
  } else {
    auto it = main_.find(&source);
    if (it == main_.end()) {
      alGenSources(1, &id);
      main_[&source] = id;
    } else {
      id = it->second;
    }
    // A source must be stopped before its buffer can be changed, so playing again cuts off the
    // source's previous main sound.
    alSourceStop(id);
    alSourcei(id, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  }
  alSourcei(id, AL_BUFFER, ALint(buffer));
  alSourcef(id, AL_GAIN, gainOf(source) * std::clamp(voice.volume, 0.0f, 1.0f));
  alSourcef(id, AL_PITCH, std::clamp(voice.pitch, 0.25f, 4.0f));
  alSourcePlay(id);
}

void WebAudio::stop(AudioSource& source) {
  waiting_.erase(&source);
  if (auto it = main_.find(&source); it != main_.end()) alSourceStop(it->second);
}

void WebAudio::setMute(AudioSource& source, bool mute) {
  const float gain = mute ? 0.0f : source.volume;
  if (auto it = main_.find(&source); it != main_.end()) alSourcef(it->second, AL_GAIN, gain);
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voiceOwner_[i] == &source) alSourcef(voices_[i], AL_GAIN, gain * voiceGain_[i]);
}

void WebAudio::sourceGone(AudioSource& source) {
  waiting_.erase(&source);
  if (auto it = main_.find(&source); it != main_.end()) {
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    main_.erase(it);
  }
  // One-shots still sounding play to their end. Their owner is cleared so that a later source at
  // the same address does not change their gain.
  for (auto& owner : voiceOwner_)
    if (owner == &source) owner = nullptr;
}

}  // namespace backends::web
