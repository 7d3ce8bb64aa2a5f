#pragma once
// Where the engine is put together: the one place above the engine's
// modules that names them all. The core runs scenes and frames and knows
// no service; this installs each service's default (silent recording
// audio, preferences in memory, an offline web client, the threaded file
// and picture loaders, device services that do nothing, empty settings)
// and the frame systems that lay out the UI, cast the pointer's rays, move
// the animations and draw. The app then puts the real ones in their place.
#include "engine/core/Engine.h"

namespace engine {

void installDefaults(Engine& engine);

// An engine with the defaults installed: what the game and its tests run on.
class Runtime : public Engine {
 public:
  Runtime() { installDefaults(*this); }
};

}  // namespace engine
