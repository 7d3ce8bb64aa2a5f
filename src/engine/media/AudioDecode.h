#pragma once
// Audio file bytes (WAV, Ogg Vorbis, MP3) decoded into clips of float PCM.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/Audio.h"

namespace engine {

// The format a caller asks for. The decoder looks at the bytes too: a RIFF
// WAVE or an Ogg stream is decoded as what it is whatever was asked;
// other bytes are decoded as the asked type.
enum class AudioType { MPEG, WAV, OGGVORBIS };
const char* audioTypeName(AudioType t);

// Longer sounds are refused: ten minutes of stereo float PCM is already
// about 200 MB.
constexpr double kMaxAudioSeconds = 600.0;

// What a decode stopped by its `cancel` flag fails with.
inline constexpr const char* kStopped = "loading was stopped";

// Decodes `bytes` into a clip named `name`. Fails, saying why, for bytes
// that are cut short, damaged, silent (no samples), longer than
// kMaxAudioSeconds or not of a format we read. A set `cancel` flag stops
// the decode early (failing with kStopped).
Result<std::shared_ptr<AudioClip>> decodeAudio(std::string_view bytes, AudioType asked, const std::string& name,
                                               const std::atomic<bool>* cancel = nullptr);

}  // namespace engine
