#pragma once
// Audio file bytes decoded into clips of float PCM with libsndfile: WAV of
// every common encoding (also WAVEX, RF64, W64), AIFF, AU, CAF, FLAC, Ogg
// Vorbis, Ogg Opus and MPEG audio (MP3).
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Media.h"
#include "engine/core/Result.h"

namespace engine {

// The format a caller asks for, by the file's name. The bytes decide: a
// file is decoded as what it is whatever was asked, so a misnamed file still
// plays, and bytes of no format we read are refused whatever their name.
enum class AudioType { MPEG, WAV, OGGVORBIS };
// Shared by the desktop's and the browser's decoders.
inline const char* audioTypeName(AudioType t) {
  switch (t) {
    case AudioType::MPEG:
      return "MPEG";
    case AudioType::WAV:
      return "WAV";
    case AudioType::OGGVORBIS:
      return "OGGVORBIS";
  }
  return "?";
}

// Longer sounds are refused: ten minutes of stereo float PCM is already
// about 200 MB.
constexpr double kMaxAudioSeconds = 600.0;

// What a decode stopped by its `cancel` flag fails with.
inline constexpr const char* kStopped = "loading was stopped";

// Decodes `bytes` into a clip named `name`. Fails with one line saying why
// for bytes that are cut short, damaged, silent (no samples), longer than
// kMaxAudioSeconds, of more than 8 channels, too large for the memory there
// is, or not of a format we read. A set `cancel` flag stops the decode early
// (failing with kStopped).
Result<std::shared_ptr<AudioClip>> decodeAudio(std::string_view bytes, AudioType asked, const std::string& name,
                                               const std::atomic<bool>* cancel = nullptr);

// The file name extensions (lower case, no dot) of the formats decodeAudio
// reads with this build's libsndfile, for the pickers' filters.
const std::vector<std::string>& audioFileExtensions();

}  // namespace engine
