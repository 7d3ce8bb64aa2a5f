// Painting a saved toy from the store: catalogue lookups, appearance lists,
// pop sound and background, with a real SQLite store and real decoders.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <thread>

#include "engine/core/Log.h"
#include "game/toy/AppearanceList.h"
#include "support/PaintingScene.h"
#include "support/PictureWait.h"

using namespace game;

using namespace testing_support;

namespace {

// The material name expected on a renderer that painting has not touched. An empty name in the
// expectations stands for a slot whose material was replaced by none.
const std::string T = "Template";
std::string M(int i) { return "Materials/" + std::to_string(i); }

struct Painting : ::testing::Test {
  PaintingScene scene;
};

TEST_F(Painting, CatalogueLookupsLoadByPathAndGiveNothingOutsideIt) {
  auto& m = *scene.materials;
  EXPECT_EQ(m.GetCurrentMaterial(7)->name, "Materials/7");
  EXPECT_EQ(m.GetCurrentPageSprite(3)->name, "Sprites/3");
  // Numbers outside the catalogue, negative ones included, give null and are not clamped to the
  // nearest entry.
  EXPECT_FALSE(m.GetCurrentMaterial(20));
  EXPECT_FALSE(m.GetCurrentMaterial(-1));
  EXPECT_FALSE(m.GetCurrentPageSprite(6));
  EXPECT_FALSE(m.GetCurrentPageSprite(-3));
  // The lookups without an argument read these static indices, so they are set on the class and
  // not on m.
  MaterialHandler::material_index = 5;
  MaterialHandler::page_sprite_index = 2;
  EXPECT_EQ(m.GetCurrentMaterial()->name, "Materials/5");
  EXPECT_EQ(m.GetCurrentPageSprite()->name, "Sprites/2");
  // Nothing is cached: content registered later is found at once.
  auto late = std::make_shared<engine::Material>();
  late->name = "late";
  // Reuses a key that was looked up just above, so a remembered result would still be named
  // "Materials/5".
  scene.engine.resources().addMaterial("Materials/5", late);
  EXPECT_EQ(m.GetCurrentMaterial()->name, "late");
}

TEST_F(Painting, ALaterMaterialHandlerLeavesTheFirstInPlace) {
  auto* first = MaterialHandler::Instance.get();
  scene.models->addChild("Second").add<MaterialHandler>();
  EXPECT_EQ(MaterialHandler::Instance.get(), first);
}

// An item counts only when a "?" closes it. "3?0?12?" leaves an empty tail after the last mark,
// which is dropped; in "3?0?12" the tail is 12, so the third renderer keeps its material. An item
// that is not a whole 32-bit number reads as 0, while a readable number outside the catalogue,
// such as 99, clears the slot.
TEST_F(Painting, AppearanceListsPaintRenderersInSlotOrder) {
  struct Case {
    std::string list;
    int renderers;
    std::vector<std::string> want;
  } cases[] = {
      {"3?0?12?", 3, {M(3), M(0), M(12)}},
      {"3?x?12?", 3, {M(3), M(0), M(12)}},
      {"3??12?", 3, {M(3), M(0), M(12)}},
      {"3?0?12", 3, {M(3), M(0), T}},  // no final "?": the last real item is lost
      {"5?", 4, {M(5), T, T, T}},      // renderers past the list keep their material
      {"", 3, {T, T, T}},
      {"?", 2, {M(0), T}},
      {" 7 ?+2?\t4\n?", 3, {M(7), M(2), M(4)}},  // white space around, a leading sign
      {"-1?99?2147483648?", 3, {"", "", M(0)}},  // no such material; too large for 32 bits is 0
      {"1.5?0x3?+-2?", 3, {M(0), M(0), M(0)}},
      {"3?0?12?4?9?", 3, {M(3), M(0), M(12)}},  // longer than the array: the rest is ignored
  };
  for (auto& c : cases) {
    // A new toy for each case, so that a slot the list does not reach still shows the template and
    // not the material of the case before.
    auto toy = scene.addToy(c.renderers);
    PopsGameHandlerPainting::RingSettings(*scene.relax, c.list, toy.ringFronts);
    EXPECT_EQ(materialsOf(toy.ringFronts), c.want) << '"' << c.list << '"';
  }
}

TEST_F(Painting, BubblesGetTheSameMaterialRaisedAndPressed) {
  auto toy = scene.addToy(3);
  // The raised array has 3 slots and the pressed one now 2, so the third item, 1, lands on the
  // raised bubble alone.
  toy.bubbleFrontPressed.pop_back();  // a shorter second array is never read past its end
  PopsGameHandlerPainting::BubblesSettings(*scene.relax, "4?9?1?", toy.bubbleFront, toy.bubbleFrontPressed);
  EXPECT_EQ(materialsOf(toy.bubbleFront), (std::vector<std::string>{M(4), M(9), M(1)}));
  EXPECT_EQ(materialsOf(toy.bubbleFrontPressed), (std::vector<std::string>{M(4), M(9)}));
}

TEST_F(Painting, ASavedToyIsRestoredWhole) {
  auto toy = scene.addToy(3);
  // After the toy number come the body material (4), the background (3) and the pop sound (2),
  // then the lists for ring fronts, ring backs, bubble fronts and bubble backs. The numbers differ
  // between neighbouring lists, so a swapped pair would show.
  scene.saveToy(0, 4, 3, 2, "1?2?3?", "4?5?6?", "7?8?9?", "10?11?12?");
  scene.paint(toy, 0);
  EXPECT_EQ(materialsOf(toy.body), (std::vector<std::string>{M(4)}));
  EXPECT_EQ(materialsOf(toy.ringFronts), (std::vector<std::string>{M(1), M(2), M(3)}));
  EXPECT_EQ(materialsOf(toy.ringBacks), (std::vector<std::string>{M(4), M(5), M(6)}));
  EXPECT_EQ(materialsOf(toy.bubbleFront), (std::vector<std::string>{M(7), M(8), M(9)}));
  EXPECT_EQ(materialsOf(toy.bubbleFrontPressed), materialsOf(toy.bubbleFront));
  EXPECT_EQ(materialsOf(toy.bubbleBack), (std::vector<std::string>{M(10), M(11), M(12)}));
  EXPECT_EQ(materialsOf(toy.bubbleBackPressed), materialsOf(toy.bubbleBack));
  ASSERT_TRUE(scene.background->sprite);
  EXPECT_EQ(scene.background->sprite->name, "Sprites/3");
  EXPECT_EQ(scene.sound->PopClip->name, "Pop2");
}

TEST_F(Painting, ANumberWithNoKeysGivesTheDefaultsAndLeavesTheRest) {
  auto toy = scene.addToy(2);
  // Starts from another sound, so that Pop0 afterwards proves the default was applied and not
  // merely left in place.
  scene.sound->PopClip = scene.sound->all_sound_list[3];
  // Nothing was saved under 41: the body, background and sound fall back to index 0, while the
  // missing lists paint no renderer.
  scene.paint(toy, 41);
  EXPECT_EQ(scene.sound->PopClip->name, "Pop0");
  ASSERT_TRUE(scene.background->sprite);
  EXPECT_EQ(scene.background->sprite->name, "Sprites/0");
  EXPECT_EQ(materialsOf(toy.body), (std::vector<std::string>{M(0)}));
  for (auto* group : {&toy.ringFronts, &toy.ringBacks, &toy.bubbleFront, &toy.bubbleFrontPressed, &toy.bubbleBack,
                      &toy.bubbleBackPressed})
    EXPECT_EQ(materialsOf(*group), (std::vector<std::string>{T, T}));
}

TEST_F(Painting, IndicesOutsideTheCatalogueLeaveNothingThere) {
  auto toy = scene.addToy(1);
  // 77 and 9 lie outside the catalogue. The body's material and the background sprite end up null,
  // and painting still runs through.
  scene.saveToy(0, 77, 9, 1, "", "", "", "");
  scene.paint(toy, 0);
  EXPECT_EQ(materialsOf(toy.body), (std::vector<std::string>{""}));
  EXPECT_FALSE(scene.background->sprite);
}

TEST_F(Painting, AGalleryPictureIsShownWhole) {
  auto toy = scene.addToy(1);
  // The spaces and double quotes have to come through the store and the file lookup unchanged.
  auto path = (scene.dir.path() / "My Photos" / "beach \"2024\".png").string();
  std::filesystem::create_directories(scene.dir.path() / "My Photos");
  std::vector<uint8_t> px(size_t(30) * 20 * 4, 128);
  ASSERT_TRUE(stbi_write_png(path.c_str(), 30, 20, 4, px.data(), 30 * 4));
  // A background index of -1 together with a path selects the gallery picture instead of a
  // catalogue sprite.
  scene.saveToy(0, 1, -1, 1, "", "", "", "", path);
  scene.paint(toy, 0);
  // The sprite is in place as soon as paint returns, but its texture arrives in a later frame.
  // Holding it from before the wait shows that the load fills in this same sprite.
  auto sprite = scene.background->sprite;
  ASSERT_TRUE(sprite);
  testing_support::framesUntilPicturesDone(scene.engine);
  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->texture->width, 30);
  EXPECT_EQ(sprite->texture->height, 20);
  EXPECT_EQ(sprite->rect.w, 30.0f);
  EXPECT_EQ(sprite->rect.h, 20.0f);
  EXPECT_EQ(sprite->pivot, engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(sprite->pixelsPerUnit, 100.0f);
  EXPECT_TRUE(scene.engine.log().contains("Loading Image of " + path));
}

TEST_F(Painting, ADeletedGalleryPictureShowsNoneAndTheToyIsStillPainted) {
  auto toy = scene.addToy(2);
  auto path = (scene.dir.path() / "gone.png").string();
  // Shows a catalogue picture first, so that the missing file has something to replace.
  scene.background->sprite = scene.materials->GetCurrentPageSprite(4);
  scene.saveToy(0, 2, -1, 1, "5?6?", "", "", "", path);
  // Empties the log, so that the first line taken below comes from painting and not from the
  // setup.
  scene.engine.log().takeNew();
  scene.paint(toy, 0);
  testing_support::framesUntilPicturesDone(scene.engine);
  ASSERT_TRUE(scene.background->sprite);
  EXPECT_FALSE(scene.background->sprite->texture) << "the catalogue picture is replaced by an empty one";
  auto lines = scene.engine.log().takeNew();
  // Other lines may come between these two, so just the first and the last are compared.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "Loading Image of " + path);
  EXPECT_EQ(lines.back(), "Image Not Found: File not found: \"" + path + "\"");
  EXPECT_EQ(materialsOf(toy.ringFronts), (std::vector<std::string>{M(5), M(6)}));
  EXPECT_EQ(scene.sound->PopClip->name, "Pop1");
  scene.engine.frame(1.0f / 60);  // and the game goes on
}

TEST_F(Painting, AGallerySoundTakesOverOnlyOnceLoaded) {
  auto toy = scene.addToy(1);
  auto path = (scene.dir.path() / "my pop.wav").string();
  {
    // 0.1 s of a 440 Hz tone, 16-bit mono at 8 kHz, written by hand.
    std::string data;
    // 800 samples at 8000 per second make 0.1 s. Each goes in low byte first, as WAV requires,
    // giving 1600 bytes of data.
    for (int i = 0; i < 800; ++i) {
      auto v = int16_t(8000 * std::sin(2 * 3.14159265 * 440 * i / 8000.0));
      data.push_back(char(v & 0xFF));
      data.push_back(char((v >> 8) & 0xFF));
    }
    // The casts keep the low 8 bits of each shift, lowest byte first: 8000 is 0x1F40 and becomes
    // 40 1F 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36, plus 1600 of data
    // makes 1636. The format fields are PCM (1), one channel, 8000 samples and 16000 bytes per
    // second, 2 bytes per sample frame and 16 bits per sample.
    std::string wav = "RIFF" + u32(36 + uint32_t(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
                      u32(16000) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
    std::ofstream(path, std::ios::binary) << wav;
  }
  scene.sound->PopClip = scene.sound->all_sound_list[3];
  // A sound index of -1 with a path in the last argument selects the gallery sound; the picture
  // path before it stays empty.
  scene.saveToy(0, 0, 1, -1, "", "", "", "", "", path);
  scene.paint(toy, 0);
  EXPECT_EQ(scene.sound->PopClip->name, "Pop3") << "the previous pop sound until the file has loaded";
  // Runs frames until the clip changes. The sleep lets real time pass for the load, and the limit
  // of 2000 rounds turns a load that never finishes into a failed check below instead of a hang.
  for (int i = 0; i < 2000 && scene.sound->PopClip->name == "Pop3"; ++i) {
    scene.engine.frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(scene.sound->PopClip->name, "my pop.wav");
  EXPECT_NEAR(scene.sound->PopClip->length(), 0.1, 1e-9);
}

}  // namespace
