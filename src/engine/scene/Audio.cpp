/*
 * Connects audio sources to whichever back end the engine holds, and provides one that only keeps
 * a log. An AudioSource decides whether there is something to play and tracks its own clip by
 * start time; the back end is told of each play, stop and change but is never asked whether a
 * sound has ended.
 */
#include "engine/scene/Audio.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace engine {

// Muted plays are logged too, with the mute flag and volume as they were at that moment.
void RecordingAudio::play(AudioSource& source, const AudioClip& clip, bool oneShot, Voice voice) {
  Engine& e = source.engine();
  played.push_back({e.time().unscaledTime, e.time().frameCount, source.object().path(), clip.name, oneShot,
                    source.mute(), voice, source.volume});
}
void RecordingAudio::stop(AudioSource& source) { stopped.push_back(source.object().path()); }
void RecordingAudio::setMute(AudioSource&, bool) {}

namespace {
const FieldTable<AudioSource> fieldTable = {
    {"clip", &AudioSource::clip},
    {"loop", &AudioSource::loop},
    {"mute", [](const AudioSource& c) { return Inspector::toJson(c.mute()); }},
    {"isPlaying", [](const AudioSource& c) { return Inspector::toJson(c.isPlaying()); }},
};
}  // namespace

void AudioSource::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

void AudioSource::awake() {
  if (playOnAwake) play();
}

// A source can be destroyed when no engine is current, and then there is no back end to tell.
void AudioSource::onDestroy() {
  if (Engine::hasCurrent()) engine().audio().sourceGone(*this);
}

void AudioSource::setMute(bool m) {
  if (mute_ == m) return;
  mute_ = m;
  engine().audio().setMute(*this, m);
}

// Writing the volume field directly would not notify the back end.
void AudioSource::setVolume(float v) {
  if (volume == v) return;
  volume = v;
  engine().audio().volumeChanged(*this);
}

// Without a clip this does nothing, and an earlier playing state stays as it was.
void AudioSource::play() {
  if (!clip) return;
  playing_ = true;
  startedAt_ = engine().time().unscaledTime;
  engine().audio().play(*this, *clip, false, {});
}

void AudioSource::stop() {
  playing_ = false;
  engine().audio().stop(*this);
}

// Leaves playing_ and startedAt_ alone, so one-shots do not count in isPlaying().
void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, Voice voice) {
  if (!c) return;
  engine().audio().play(*this, *c, true, voice);
}

// Worked out from unscaled time: a clip of 2.5 seconds started at 10 counts as playing until 12.5.
// playing_ stays set after that, so the time check is what ends it.
bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  if (loop) return true;
  return Engine::hasCurrent() && engine().time().unscaledTime - startedAt_ < clip->length();
}

}  // namespace engine
