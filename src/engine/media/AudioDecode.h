#pragma once
// Audio file bytes (WAV, Ogg Vorbis, MP3) decoded into clips of float PCM.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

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

// Decodes `bytes` into a clip named `name`. Returns nothing for bytes that
// are cut short, damaged, silent (no samples), longer than kMaxAudioSeconds
// or not of a format we read; `error` then says why. A set `cancel` flag
// stops the decode early (with nothing returned).
std::shared_ptr<AudioClip> decodeAudio(std::string_view bytes, AudioType asked, const std::string& name,
                                       std::string& error, const std::atomic<bool>* cancel = nullptr);

}  // namespace engine
