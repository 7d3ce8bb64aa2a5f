/*
 * Plays clips by converting each to 48 kHz stereo float once per pitch step, caching the result,
 * and starting it on a mixer channel. Parallel arrays indexed by channel record which source
 * started the sound, when and how loud, and stop and mute find a source's channels by scanning
 * them. A source's own sound returns to its earlier channel while it still owns it; one-shots take
 * whichever is free. The mixer's callback runs on the audio thread and reports through atomics.
 */
#include "backends/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>

#include "backends/sdl/Window.h"

namespace backends::sdl {

using namespace engine;

namespace {

constexpr int kFirstChannels = 32;  // ten quick pops and the music leave plenty free
constexpr int kMaxChannels = 256;
constexpr size_t kMaxCachedClips = 128;

// The result is on the mixer's 0..128 scale: volume 0.5 with gain 0.8 gives 51.2, so 51. A muted
// source gets 0 while its channel runs on.
int volumeOf(const AudioSource& s, float gain) {
  if (s.mute()) return 0;
  return std::clamp(int(std::lround(s.volume * gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

// Pitch steps of a hundredth: finer than an ear hears between two pops, and
// few enough conversions of one clip to keep.
constexpr float kPitchSteps = 100.0f;

#if defined(__linux__) && !defined(__ANDROID__)
void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// libasound prints its own lines for every device it fails to open; the
// game says once what is missing instead. SDL loads the same library, so
// the quiet handler set here is the one it gets.
void quietAlsa() {
#if defined(__linux__) && !defined(__ANDROID__)
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&ignoreAlsa);
#endif
}

}  // namespace

Result<std::unique_ptr<MixerAudio>> MixerAudio::open() {
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return fail(std::string("no audio device (") + SDL_GetError() + "); the game runs silent");
  // Exactly this format, whatever the card: SDL converts behind the mixer.
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_F32SYS, 2, kBufferFrames, nullptr, 0) != 0) {
    // The message is built before the subsystem is shut down, so the mixer's error is read first.
    std::string why = std::string("no audio device (") + Mix_GetError() + "); the game runs silent";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  std::unique_ptr<MixerAudio> a(new MixerAudio());
  int n = Mix_AllocateChannels(kFirstChannels);
  // The three arrays always have one entry per allocated channel, so a channel number indexes them
  // all.
  a->owners_.assign(size_t(n), nullptr);
  a->startedAt_.assign(size_t(n), 0);
  a->gains_.assign(size_t(n), 1.0f);
  // The callback keeps this raw address; handing the unique_ptr on does not move the object.
  Mix_SetPostMix(&MixerAudio::postMix, a.get());
  return a;
}

// The callback goes first, so the audio thread stops using this object, and channels halt before
// their chunks are freed. The device closes after that.
MixerAudio::~MixerAudio() {
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Called on the audio thread after each mix. Only the step from a silent buffer to a sounding one
// stores a time, so a continuing sound does not move the onset.
void MixerAudio::postMix(void* self, uint8_t* stream, int len) {
  auto* a = static_cast<MixerAudio*>(self);
  const float* s = reinterpret_cast<const float*>(stream);
  bool silent = true;
  for (int i = 0, n = len / int(sizeof(float)); i < n; ++i)
    if (std::fabs(s[i]) > 1e-4f) {
      silent = false;
      break;
    }
  if (a->wasSilent_ && !silent)
    a->onsetNs_.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  a->wasSilent_ = silent;
  a->mixes_.fetch_add(1);
}

// Pitch is clamped to 0.25..4 and rounded to hundredths, so near-equal pitches share a conversion:
// 44100 Hz at 1.234 becomes 123 steps, thus 54243 Hz.
int MixerAudio::rateFor(const AudioClip& clip, float pitch) {
  float steps = std::round(std::clamp(pitch, 0.25f, 4.0f) * kPitchSteps);
  return std::max(1, int(std::lround(double(clip.frequency) * double(steps) / double(kPitchSteps))));
}

size_t MixerAudio::convertedFrames(const AudioClip& clip, float pitch) const {
  auto it = chunks_.find({&clip, rateFor(clip, pitch)});
  return it == chunks_.end() ? 0 : it->second.pcm.size() / (2 * sizeof(float));
}

// Returns null for an empty or malformed clip or a failed conversion. A cached entry counts only
// if the sample pointer and length still match, since the key is just the clip's address and rate.
Mix_Chunk* MixerAudio::chunkFor(const AudioClip& clip, float pitch) {
  const std::vector<float>& samples = clip.pcm();
  if (samples.empty() || clip.channels <= 0 || clip.frequency <= 0) return nullptr;
  const int rate = rateFor(clip, pitch);
  auto it = chunks_.find({&clip, rate});
  if (it != chunks_.end() && it->second.data == samples.data() && it->second.samples == samples.size()) {
    it->second.lastUsed = plays_;
    return it->second.chunk;
  }
  if (it != chunks_.end()) {
    Mix_FreeChunk(it->second.chunk);  // the clip changed (or a new clip took its place)
    chunks_.erase(it);
  }
  if (chunks_.size() >= kMaxCachedClips) {
    auto oldest = std::min_element(chunks_.begin(), chunks_.end(),
                                   [](auto& a, auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    // Mix_FreeChunk halts any channel still playing the chunk, so it must come before the erase
    // that releases the samples.
    Mix_FreeChunk(oldest->second.chunk);
    chunks_.erase(oldest);
  }
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_F32SYS, Uint8(std::min(clip.channels, 8)), rate, AUDIO_F32SYS, 2, kFrequency);
  if (!stream) return nullptr;
  Converted c;
  SDL_AudioStreamPut(stream, samples.data(), int(samples.size() * sizeof(float)));
  // Without the flush the converter would hold back the clip's last samples.
  SDL_AudioStreamFlush(stream);
  c.pcm.resize(size_t(SDL_AudioStreamAvailable(stream)));
  int got = SDL_AudioStreamGet(stream, c.pcm.data(), int(c.pcm.size()));
  SDL_FreeAudioStream(stream);
  c.pcm.resize(size_t(std::max(0, got)));
  if (c.pcm.empty()) return nullptr;
  // The chunk points into pcm instead of copying it, so the buffer must live, unresized, as long
  // as the chunk.
  c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), Uint32(c.pcm.size()));
  if (!c.chunk) return nullptr;
  c.data = samples.data();
  c.samples = samples.size();
  c.lastUsed = plays_;
  Mix_Chunk* chunk = c.chunk;
  chunks_.emplace(std::make_pair(&clip, rate),
                  std::move(c));  // the buffer moves with it; the chunk's pointer stays good
  return chunk;
}

// Prefers an idle channel, then doubles the pool (32, 64, 128, 256) and returns the first new one.
// At the limit it returns a busy channel, whose sound is replaced.
int MixerAudio::freeChannel() {
  for (size_t ch = 0; ch < owners_.size(); ++ch)
    if (!Mix_Playing(int(ch))) return int(ch);
  if (int(owners_.size()) < kMaxChannels) {
    int first = int(owners_.size());
    int n = Mix_AllocateChannels(std::min(kMaxChannels, first * 2));
    owners_.resize(size_t(n), nullptr);
    startedAt_.resize(size_t(n), 0);
    gains_.resize(size_t(n), 1.0f);
    if (n > first) return first;
  }
  // Every channel busy: the sound that started longest ago gives way.
  return int(std::min_element(startedAt_.begin(), startedAt_.end()) - startedAt_.begin());
}

void MixerAudio::start(int channel, AudioSource& source, Mix_Chunk* chunk, int loops, float gain) {
  owners_[size_t(channel)] = &source;
  // Play numbers serve as the clock for both channel age and cache age; the first play gets 1, so
  // 0 marks a channel not yet used.
  startedAt_[size_t(channel)] = ++plays_;
  gains_[size_t(channel)] = gain;
  Mix_Volume(channel, volumeOf(source, gain));
  Mix_PlayChannel(channel, chunk, loops);
}

void MixerAudio::play(AudioSource& source, const AudioClip& clip, bool oneShot, Voice voice) {
  Mix_Chunk* chunk = chunkFor(clip, voice.pitch);
  if (!chunk) return;
  const float gain = std::clamp(voice.volume, 0.0f, 1.0f);
  if (oneShot) {
    start(freeChannel(), source, chunk, 0, gain);
    return;
  }
  // The source's own sound restarts on its own channel.
  int ch = -1;
  // The remembered channel may since have gone to another source, so ownership is checked before
  // it is halted.
  if (auto it = main_.find(&source); it != main_.end() && owners_[size_t(it->second)] == &source) ch = it->second;
  if (ch >= 0)
    Mix_HaltChannel(ch);
  else
    ch = freeChannel();
  main_[&source] = ch;
  start(ch, source, chunk, source.loop ? -1 : 0, gain);
}

// Ownership stays recorded after the halt, which lets the next play reuse the source's channel.
void MixerAudio::stop(AudioSource& source) {
  for (size_t ch = 0; ch < owners_.size(); ++ch)
    if (owners_[ch] == &source) Mix_HaltChannel(int(ch));
}

// The flag is not read: volumeOf asks the source itself, so its mute state must be up to date
// before this call. The stored gain restores each sound's own loudness.
void MixerAudio::setMute(AudioSource& source, bool) {
  for (size_t ch = 0; ch < owners_.size(); ++ch)
    if (owners_[ch] == &source) Mix_Volume(int(ch), volumeOf(source, gains_[ch]));
}

// Stopping relies on owners_, so it comes before the pointers are cleared. Clearing them keeps a
// later source at the same address from inheriting these channels.
void MixerAudio::sourceGone(AudioSource& source) {
  stop(source);
  for (auto& o : owners_)
    if (o == &source) o = nullptr;
  main_.erase(&source);
}

int MixerAudio::playingChannels() const { return Mix_Playing(-1); }

std::vector<int> MixerAudio::playingChannelsOf(const AudioSource& source) const {
  std::vector<int> out;
  // A channel keeps its owner after its sound ends, so it must also be playing to count.
  for (size_t ch = 0; ch < owners_.size(); ++ch)
    if (owners_[ch] == &source && Mix_Playing(int(ch))) out.push_back(int(ch));
  return out;
}

int MixerAudio::channelVolume(int channel) const { return Mix_Volume(channel, -1); }

Result<std::unique_ptr<AudioBackend>> openAudio() {
  auto audio = MixerAudio::open();
  if (!audio) return fail(audio.error());
  return std::unique_ptr<AudioBackend>(std::move(*audio));
}

}  // namespace backends::sdl
