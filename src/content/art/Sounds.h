#pragma once
// The game's sounds, synthesized: soft pops (bandpassed noise with a quick
// pitch drop), a button tick, a light music loop and two jingles. Each clip
// is rendered when it is first played, so starting the game costs nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Audio.h"

namespace content {

// The sample rate of every synthesized clip.
inline constexpr int kSynthRate = 48000;
// A mono clip of `seconds` whose samples `draw` fills (zeroed first) when it
// is first played.
std::shared_ptr<engine::AudioClip> lazyClip(const std::string& name, float seconds,
                                            std::function<void(engine::AudioClip&)> draw);

// A pop's recipe: `pitch` in Hz at the start, falling by `drop` (0..1) over
// `seconds`; `ring` (0..1) how long the resonance rings; `body` how loud the
// low "thock" under it is; `seed` picks the noise.
struct PopRecipe {
  float pitch = 900;
  float drop = 0.45f;
  float seconds = 0.12f;
  unsigned seed = 1;
  float ring = 0.985f;
  float body = 0.6f;
};

struct SoundSet {
  std::shared_ptr<engine::AudioClip> pop;                       // the default pop
  std::vector<std::shared_ptr<engine::AudioClip>> popVariants;  // all_sound_list
  // For each of popVariants, takes of the same pop: the clip itself first,
  // then others a real tray would give (another spot of the silicone, a
  // little more or less air), so a sweep never repeats one sample.
  std::vector<std::vector<std::shared_ptr<engine::AudioClip>>> popTakes;
  std::shared_ptr<engine::AudioClip> click;
  std::shared_ptr<engine::AudioClip> music;  // loops seamlessly
  std::shared_ptr<engine::AudioClip> complete;
  std::shared_ptr<engine::AudioClip> levelUp;  // an adventure level won
  std::shared_ptr<engine::AudioClip> gameOver;
};

// How many takes each built-in pop has.
inline constexpr int kPopTakes = 6;

// Built once per process; the clips are shared by every game scene.
const SoundSet& gameSounds();

// One pop, rendered when first played.
std::shared_ptr<engine::AudioClip> makePop(const char* name, const PopRecipe& recipe);
std::shared_ptr<engine::AudioClip> makePop(const char* name, float pitch, float drop, float seconds, unsigned seed);

}  // namespace content
