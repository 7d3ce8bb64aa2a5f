#pragma once
// Audio clips (decoded PCM), sources, and the back end that plays them:
// headless runs record what was played and when.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Media.h"

namespace engine {

// What one play asks beyond the clip: a loudness (times the source's volume)
// and a pitch (a playback speed: 2 is an octave up and half as long).
struct Voice {
  float volume = 1.0f;
  float pitch = 1.0f;
};

class AudioSource;

// What a source asks of the sound card.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // `oneShot` plays on top of whatever the source plays; otherwise the
  // source's own sound restarts.
  virtual void play(AudioSource& source, const AudioClip& clip, bool oneShot, Voice voice) = 0;
  virtual void stop(AudioSource& source) = 0;
  virtual void setMute(AudioSource& source, bool mute) = 0;
  // The source's volume changed: what it plays now follows it. Setting the
  // mute again applies the source's volume in every back end.
  virtual void volumeChanged(AudioSource& source);
  virtual void sourceGone(AudioSource&) {}
};

struct PlayedSound {
  double time;  // unscaled engine time
  long long frame;
  std::string source;  // the source object's path
  std::string clip;
  bool oneShot;
  bool muted;
  Voice voice;
  float sourceVolume = 1.0f;  // the source's volume when it played
};

class RecordingAudio : public AudioBackend {
 public:
  void play(AudioSource& source, const AudioClip& clip, bool oneShot, Voice voice) override;
  void stop(AudioSource& source) override;
  void setMute(AudioSource& source, bool mute) override;
  std::vector<PlayedSound> played;
  std::vector<std::string> stopped;
};

class AudioSource : public Component {
 public:
  POPIT_COMPONENT(AudioSource)
  void inspect(Inspector& out) const override;
  void awake() override;
  void onDestroy() override;

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1.0f;
  // Sets `volume` and applies it to what the source plays now.
  void setVolume(float v);

  bool mute() const { return mute_; }
  void setMute(bool m);
  void play();
  void stop();
  void playOneShot(const std::shared_ptr<AudioClip>& c, Voice voice = {});
  // Whether the source's own clip is still sounding (loops always are).
  bool isPlaying() const;

 private:
  bool mute_ = false;
  bool playing_ = false;
  double startedAt_ = 0.0;
};

inline void AudioBackend::volumeChanged(AudioSource& source) { setMute(source, source.mute()); }

}  // namespace engine
