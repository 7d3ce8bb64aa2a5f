#pragma once
// The two jingles of "last bubble loses", synthesized once per process: a
// bright rising fanfare for a win and a drooping "wah-wah" for a loss.
#include <memory>

#include "engine/scene/Audio.h"

namespace content {

struct Jingles {
  std::shared_ptr<engine::AudioClip> win;
  std::shared_ptr<engine::AudioClip> lose;
};

const Jingles& lastBubbleJingles();

}  // namespace content
