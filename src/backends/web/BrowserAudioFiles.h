#pragma once
// Audio files of the page's file system loaded into clips by the browser's
// own decoder (Web Audio's decodeAudioData, which every browser has for MP3
// and most for Ogg Vorbis), so the page carries no MP3 decoder of its own.
// WAV is read by the game's own reader, and an Ogg Vorbis file the browser
// cannot decode (older Safari) by libvorbis. The browser answers between
// frames; the engine's poll marks the request done.
#include <map>
#include <memory>
#include <string>

#include "engine/media/AudioFile.h"

namespace backends::web {

using namespace engine;

class BrowserAudioFiles : public AudioClipLoader {
 public:
  BrowserAudioFiles();
  ~BrowserAudioFiles() override;
  std::shared_ptr<AudioClipRequest> load(const std::string& path, AudioType type) override;
  void poll() override;

  // The browser's answers (from the page's script).
  void decoded(int id, const float* interleaved, int frames, int channels, int rate);
  void failed(int id, const std::string& why);

 private:
  struct Pending {
    std::shared_ptr<AudioClipRequest> request;
    std::string bytes;  // kept for the built-in fallback
    bool isOgg = false;
    bool answered = false;
    Result<std::shared_ptr<AudioClip>> result = fail("");
  };
  void finish(Pending& p, Result<std::shared_ptr<AudioClip>> result);
  std::map<int, Pending> pending_;
  int nextId_ = 1;
};

}  // namespace backends::web
