#pragma once
// Audio through SDL_mixer: 48 kHz stereo float, 512-frame buffers so that a
// pop is heard as the finger passes. Every source owns the channels it is
// playing on (its own sound on one, each one-shot on another), so muting a
// source silences exactly what it plays without stopping it, and unmuting
// brings it back where it has got to.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Result.h"
#include "engine/scene/Audio.h"

struct Mix_Chunk;

namespace backends::sdl {

using namespace engine;

class MixerAudio : public AudioBackend {
 public:
  static constexpr int kFrequency = 48000;
  static constexpr int kBufferFrames = 512;

  static Result<std::unique_ptr<MixerAudio>> open();
  ~MixerAudio() override;

  void play(AudioSource& source, const AudioClip& clip, bool oneShot, Voice voice) override;
  void stop(AudioSource& source) override;
  void setMute(AudioSource& source, bool mute) override;
  void sourceGone(AudioSource& source) override;

  // Channels in use now, and allocated.
  int playingChannels() const;
  // The channels a source is playing on now, and a channel's volume (0..128).
  std::vector<int> playingChannelsOf(const AudioSource& source) const;
  int channelVolume(int channel) const;
  int channelCount() const { return int(owners_.size()); }
  // Sound conversions kept (one per clip and pitch), and the sample frames in one.
  size_t convertedCount() const { return chunks_.size(); }
  size_t convertedFrames(const AudioClip& clip, float pitch) const;
  // Steady-clock ns when a mixed buffer last turned from silence to sound
  // (the mixer's side of a press-to-pop measurement), and buffers mixed.
  int64_t lastOnsetNs() const { return onsetNs_.load(); }
  long long buffersMixed() const { return mixes_.load(); }
  // How many sample frames the device takes at a time, as opened.
  int bufferFrames() const { return bufferFrames_; }

 private:
  MixerAudio() = default;
  struct Converted {
    const float* data = nullptr;  // the clip's samples when converted, to notice a changed clip
    size_t samples = 0;
    std::vector<uint8_t> pcm;
    Mix_Chunk* chunk = nullptr;
    long long lastUsed = 0;
  };
  // A pitch plays the clip as if it had been recorded at another rate: each
  // pitch step gets its own conversion.
  static int rateFor(const AudioClip& clip, float pitch);
  Mix_Chunk* chunkFor(const AudioClip& clip, float pitch);
  int freeChannel();
  void start(int channel, AudioSource& source, Mix_Chunk* chunk, int loops, float gain);
  static void postMix(void* self, uint8_t* stream, int len);

  std::map<std::pair<const AudioClip*, int>, Converted> chunks_;  // by clip and rate
  std::vector<AudioSource*> owners_;                              // per channel: the source that last played on it
  std::vector<long long> startedAt_;                              // per channel: when, in plays
  std::vector<float> gains_;                                      // per channel: the play's own loudness
  std::unordered_map<AudioSource*, int> main_;                    // each source's own sound
  long long plays_ = 0;
  int bufferFrames_ = kBufferFrames;
  bool wasSilent_ = true;  // audio thread only
  std::atomic<int64_t> onsetNs_{0};
  std::atomic<long long> mixes_{0};
};

}  // namespace backends::sdl
