// The pops of the real "Game" scene under a sweeping finger, as the
// recording audio hears them: the takes of the chosen pop in turn, never
// one twice running, each varied in pitch and loudness, lower for a toy
// with wider bubbles and softer pushed back out.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/art/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/AllPopChecker.h"
#include "support/RealGame.h"

using namespace engine;
using namespace game;
using testing_support::RealGame;

namespace {

constexpr float kFrame = RealGame::kFrame;
constexpr const char* kPops = "Handlers/SoundHandler/Pops";

// A held finger over every bubble of the side facing the player, one frame
// on each, then lifted; what the pop source played meanwhile.
std::vector<PlayedSound> sweep(RealGame& g, AllPopChecker& toy) {
  auto& audio = static_cast<RecordingAudio&>(g.engine.audio());
  size_t before = audio.played.size();
  for (auto& pop : toy.AllPops) {
    auto* col = pop->object().get<BoxCollider>();
    g.engine.pointer().moveTo(col->screenRect(*Camera::main(), g.engine.screenSize()).center());
    g.engine.pointer().press();
    g.engine.frame(kFrame);
  }
  g.engine.pointer().release();
  g.engine.frame(kFrame);
  std::vector<PlayedSound> out;
  for (size_t i = before; i < audio.played.size(); ++i)
    if (audio.played[i].source == kPops) out.push_back(audio.played[i]);
  return out;
}

float mean(const std::vector<PlayedSound>& pops, float Voice::*field) {
  float sum = 0;
  for (auto& p : pops) sum += p.voice.*field;
  return sum / float(pops.size());
}

struct Sweeps {
  std::vector<PlayedSound> front, back;
  size_t bubbles = 0;
};

// Both sides of the toy at `toyPath` in the menu, swept in turn.
Sweeps playBothSides(const std::string& toyPath) {
  RealGame g;
  g.toMenu();
  g.tap(toyPath);
  Sweeps s;
  AllPopChecker* toy = PopsGameHandler::Instance ? PopsGameHandler::Instance->current_pop_parent.get() : nullptr;
  if (!toy) {
    ADD_FAILURE() << "no toy in play after tapping " << toyPath;
    return s;
  }
  s.bubbles = toy->AllPops.size();
  s.front = sweep(g, *toy);
  g.frames(int(1.2f / kFrame));  // the flip, and the second it blocks presses
  EXPECT_TRUE(toy->isAtBackSide);
  s.back = sweep(g, *toy);
  return s;
}

}  // namespace

TEST(RealScenePops, ASweepSoundsTakesInTurnVariedAndSofterOnTheWayBack) {
  Sweeps s = playBothSides("Canvas/Menu/Toys/Grid/Toy0");
  ASSERT_GT(s.bubbles, 12u);
  ASSERT_EQ(s.front.size(), s.bubbles) << "one pop a bubble";
  ASSERT_EQ(s.back.size(), s.bubbles);

  const auto& takes = content::gameSounds().popTakes[0];
  std::set<std::string> takeNames;
  for (auto& t : takes) takeNames.insert(t->name);
  std::map<std::string, int> heard;
  for (const auto* side : {&s.front, &s.back})
    for (size_t i = 0; i < side->size(); ++i) {
      const PlayedSound& p = (*side)[i];
      EXPECT_TRUE(takeNames.count(p.clip)) << p.clip << " is not a take of the default pop";
      ++heard[p.clip];
      if (i > 0) {
        EXPECT_NE(p.clip, (*side)[i - 1].clip) << "the same take twice running at " << i;
        EXPECT_NE(p.voice.pitch, (*side)[i - 1].voice.pitch);
      }
      EXPECT_GE(p.voice.pitch,
                SoundHandler::kSizePitchLow * SoundHandler::kPushBackPitch * (1 - SoundHandler::kPitchJitter));
      EXPECT_LE(p.voice.pitch, SoundHandler::kSizePitchHigh * (1 + SoundHandler::kPitchJitter));
    }
  EXPECT_GE(heard.size(), 6u) << "every take is heard over two sweeps";

  for (auto& p : s.front) EXPECT_GE(p.voice.volume, SoundHandler::kVolumeLow);
  for (auto& p : s.back) EXPECT_LE(p.voice.volume, SoundHandler::kPushBackVolume);
  EXPECT_LT(mean(s.back, &Voice::pitch), mean(s.front, &Voice::pitch));
}

TEST(RealScenePops, TheWiderBubblesOfAnotherToyPopLower) {
  // The built-in toys, in the menu's order, with their bubbles' widths.
  struct Toy {
    std::string path;
    float width = 0;
    float pitch = 0;
  };
  std::vector<Toy> toys;
  for (int i = 0; i < 3; ++i) {
    Toy t;
    t.path = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(i);
    RealGame g;
    g.toMenu();
    g.tap(t.path);
    AllPopChecker* toy = PopsGameHandler::Instance->current_pop_parent.get();
    ASSERT_NE(toy, nullptr);
    auto* front = toy->AllPops.at(0)->FrontPop.get();
    ASSERT_TRUE(front && front->mesh);
    t.width = front->mesh->boundsMax.x - front->mesh->boundsMin.x;
    auto pops = sweep(g, *toy);
    ASSERT_FALSE(pops.empty());
    t.pitch = mean(pops, &Voice::pitch);
    toys.push_back(t);
  }
  int compared = 0;
  for (size_t i = 0; i < toys.size(); ++i)
    for (size_t j = 0; j < toys.size(); ++j)
      if (toys[i].width > toys[j].width * 1.05f) {
        ++compared;
        EXPECT_LT(toys[i].pitch, toys[j].pitch) << toys[i].path << " has wider bubbles than " << toys[j].path;
      }
  EXPECT_GT(compared, 0) << "the built-in toys' bubbles differ in width";
}
