/*
 * Registers the art catalogue in fresh resource stores and checks it through its numbered keys.
 * Materials and backdrops must exist from 0 up to their count, and the count itself must find
 * nothing. Texture sizes are known from the start, but rgba stays empty until pixels() paints it,
 * so a test has to look at rgba before it calls pixels().
 */
#include <gtest/gtest.h>

#include "content/art/Catalogue.h"
#include "engine/scene/Resources.h"

namespace {

TEST(Catalogue, EveryIndexHasItsEntryAndNoMore) {
  engine::Resources r;
  content::registerCatalogue(r);
  for (int i = 0; i < content::kMaterialCount; ++i) {
    auto m = r.material("Materials/" + std::to_string(i));
    ASSERT_TRUE(m) << i;
    // A material may come without a texture; the test below counts exactly four that have one.
    if (m->texture) {
      EXPECT_EQ(m->texture->pixels().size(), size_t(m->texture->width) * size_t(m->texture->height) * 4);
    }
  }
  EXPECT_FALSE(r.material("Materials/" + std::to_string(content::kMaterialCount)));
  auto list = content::backgroundSprites(r);
  ASSERT_EQ(list.size(), size_t(content::kBackgroundCount));
  for (int i = 0; i < content::kBackgroundCount; ++i) {
    ASSERT_TRUE(list[size_t(i)]) << i;
    // Compares pointers: the list must hand out the registered sprite itself, not an equal copy.
    EXPECT_EQ(list[size_t(i)], r.sprite("Sprites/" + std::to_string(i)));
    auto& t = *list[size_t(i)]->texture;
    EXPECT_LT(t.width, t.height) << "portrait, like the screen";
    EXPECT_EQ(list[size_t(i)]->rect.w, float(t.width));
  }
  EXPECT_FALSE(r.sprite("Sprites/" + std::to_string(content::kBackgroundCount)));
}

}  // namespace

namespace {

// Every texture the catalogue makes waits to be painted until it is first
// shown, then paints the same picture each time: a backdrop opaque and
// portrait, a material tile square.
TEST(Catalogue, PicturesArePaintedWhenFirstShownAndAlwaysAlike) {
  // Two stores give two separate textures per key. With one store, the comparison below would set
  // a buffer against itself.
  engine::Resources a, b;
  content::registerCatalogue(a);
  content::registerCatalogue(b);
  std::vector<std::pair<std::shared_ptr<engine::Texture>, std::shared_ptr<engine::Texture>>> pairs;
  for (int i = 0; i < content::kBackgroundCount; ++i) {
    std::string key = "Sprites/" + std::to_string(i);
    pairs.emplace_back(a.sprite(key)->texture, b.sprite(key)->texture);
  }
  for (int i = 0; i < content::kMaterialCount; ++i) {
    std::string key = "Materials/" + std::to_string(i);
    if (a.material(key)->texture) pairs.emplace_back(a.material(key)->texture, b.material(key)->texture);
  }
  ASSERT_EQ(pairs.size(), size_t(content::kBackgroundCount + 4));
  for (auto& [t, again] : pairs) {
    SCOPED_TRACE(t->name);
    EXPECT_TRUE(t->rgba.empty()) << "nothing painted before it is shown";
    EXPECT_GT(t->width, 0);
    const auto& px = t->pixels();
    ASSERT_EQ(px.size(), size_t(t->width) * size_t(t->height) * 4);
    // Comparing addresses shows that a second call returns the same buffer.
    EXPECT_EQ(&t->pixels(), &px) << "painted once";
    EXPECT_EQ(again->pixels(), px);
    bool opaque = true;
    // Alpha is the fourth byte of a pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < px.size(); i += 4) opaque &= px[i] == 255;
    EXPECT_TRUE(opaque);
    // Not one flat colour: the painting happened.
    EXPECT_NE(std::vector<uint8_t>(px.begin(), px.begin() + 4), std::vector<uint8_t>(px.end() - 4, px.end()));
  }
}

}  // namespace
