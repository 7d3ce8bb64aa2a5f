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
    if (m->texture) {
      EXPECT_EQ(m->texture->pixels().size(), size_t(m->texture->width) * size_t(m->texture->height) * 4);
    }
  }
  EXPECT_FALSE(r.material("Materials/" + std::to_string(content::kMaterialCount)));
  auto list = content::backgroundSprites(r);
  ASSERT_EQ(list.size(), size_t(content::kBackgroundCount));
  for (int i = 0; i < content::kBackgroundCount; ++i) {
    ASSERT_TRUE(list[size_t(i)]) << i;
    EXPECT_EQ(list[size_t(i)], r.sprite("Sprites/" + std::to_string(i)));
    auto& t = *list[size_t(i)]->texture;
    EXPECT_LT(t.width, t.height) << "portrait, like the screen";
    EXPECT_EQ(list[size_t(i)]->rect.w, float(t.width));
  }
  EXPECT_FALSE(r.sprite("Sprites/" + std::to_string(content::kBackgroundCount)));
}

}  // namespace
