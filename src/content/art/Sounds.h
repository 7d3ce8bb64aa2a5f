#pragma once
// The game's sounds, synthesized at start: soft pops (bandpassed noise with a
// quick pitch drop), a button tick, a light music loop and two jingles.
#include <memory>
#include <vector>

#include "engine/scene/Audio.h"

namespace content {

struct SoundSet {
  std::shared_ptr<engine::AudioClip> pop;                       // the default pop
  std::vector<std::shared_ptr<engine::AudioClip>> popVariants;  // all_sound_list
  std::shared_ptr<engine::AudioClip> click;
  std::shared_ptr<engine::AudioClip> music;  // loops seamlessly
  std::shared_ptr<engine::AudioClip> complete;
  std::shared_ptr<engine::AudioClip> gameOver;
};

// Built once per process; the clips are shared by every game scene.
const SoundSet& gameSounds();

// One pop: `pitch` in Hz at the start, falling by `drop` (0..1) over `seconds`.
std::shared_ptr<engine::AudioClip> makePop(const char* name, float pitch, float drop, float seconds, unsigned seed);

}  // namespace content
