// What the game's start leaves undone until it is needed: a headless run
// (which draws nothing and plays into the recording audio) paints no
// picture and renders no sound, however far it is played.
#include <gtest/gtest.h>

#include <string>

#include "content/art/Catalogue.h"
#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Render.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "support/RealGame.h"

using namespace engine;
using testing_support::RealGame;

TEST(StartupWork, AHeadlessGamePaintsAndRendersNothingItNeverShowsOrPlays) {
  RealGame g;
  g.toMenu();
  g.tap("Canvas/Menu/Toys/Grid/Toy0");
  g.frames(30);
  for (int i = 0; i < content::kBackgroundCount; ++i) {
    auto sprite = g.engine.resources().sprite("Sprites/" + std::to_string(i));
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_TRUE(sprite->texture->rgba.empty()) << sprite->name;
    EXPECT_GT(sprite->texture->width, 0) << "its size is known all the same";
  }
  auto* ui = game::UIHandler::Instance.get();
  ASSERT_NE(ui, nullptr);
  for (const auto& icon : {ui->SoundOn, ui->SoundOff}) {
    ASSERT_TRUE(icon && icon->texture);
    EXPECT_TRUE(icon->texture->rgba.empty()) << icon->name;
  }
  // The music clip knows its length before its samples are made.
  auto* sound = game::SoundHandler::Instance.get();
  ASSERT_NE(sound, nullptr);
  auto* music = sound->BgMusicSource.get();
  ASSERT_TRUE(music && music->clip);
  EXPECT_GT(music->clip->length(), 5.0);
}
