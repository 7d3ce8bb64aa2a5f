#pragma once
// An audio file loader for tests that decides when each load completes: the
// file is read and decoded with the real decoders when the load starts, and
// the request is done at the first poll after complete(i).
#include <memory>
#include <string>
#include <vector>

#include "engine/media/AudioFile.h"

namespace testing_support {

class HeldAudioLoader : public engine::AudioClipLoader {
 public:
  struct Load {
    std::shared_ptr<engine::AudioClipRequest> request;
    std::shared_ptr<engine::AudioClip> clip;
    std::string error;
    bool completeAsked = false;
  };

  std::shared_ptr<engine::AudioClipRequest> load(const std::string& path, engine::AudioType type) override {
    auto r = std::make_shared<engine::AudioClipRequest>();
    r->path = path;
    r->type = type;
    Load l{r, nullptr, "", false};
    auto loaded = engine::loadAudioFile(path, type);
    if (loaded)
      l.clip = *loaded;
    else
      l.error = loaded.error();
    loads.push_back(std::move(l));
    return r;
  }
  void poll() override {
    for (auto& l : loads) {
      if (!l.completeAsked || l.request->done || l.request->released) continue;
      l.request->clip = l.clip;
      l.request->error = l.error;
      l.request->done = true;
    }
  }
  // Load i completes at the next frame's poll.
  void complete(size_t i) { loads.at(i).completeAsked = true; }

  std::vector<Load> loads;
};

}  // namespace testing_support
