#pragma once
// Audio through emscripten's OpenAL, which plays on Web Audio. Each source
// has its own AL source for its sound and takes one from a pool for each
// one-shot, so muting a source silences exactly what it plays without
// stopping it. A browser plays nothing before the first touch, so Web Audio
// is started by that touch (`unlock`, inside the touch's handler, where every
// browser lets it run) and not at start-up; what loops by then (the music)
// starts with it, and the one-shots before it are not heard.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/scene/Audio.h"

namespace backends::web {

using namespace engine;

class WebAudio : public AudioBackend {
 public:
  static std::unique_ptr<WebAudio> open();
  ~WebAudio() override;

  void play(AudioSource& source, const AudioClip& clip, bool oneShot, Voice voice) override;
  void stop(AudioSource& source) override;
  void setMute(AudioSource& source, bool mute) override;
  void sourceGone(AudioSource& source) override;

  // Starts Web Audio, once; the first touch or click calls it.
  void unlock();
  bool started() const { return context_ != nullptr; }

 private:
  WebAudio() = default;
  struct Buffer {
    const float* data = nullptr;  // the clip's samples when converted, to notice a changed clip
    size_t samples = 0;
    unsigned id = 0;
  };
  unsigned bufferFor(const AudioClip& clip);
  unsigned freeVoice();
  float gainOf(const AudioSource& source) const;

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::unordered_map<AudioSource*, unsigned> main_;  // each source's own sound
  std::vector<unsigned> voices_;                     // the one-shots' pool
  std::vector<AudioSource*> voiceOwner_;
  std::vector<float> voiceGain_;  // each one-shot's own share of its source's volume
  size_t nextVoice_ = 0;
  bool failed_ = false;
  // The sources whose loop was asked for before the start, and how.
  std::unordered_map<AudioSource*, Voice> waiting_;
};

}  // namespace backends::web
