// The synthesized clips: sound at all, never past full scale, pops short
// and quick to start, and a music loop that wraps without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/art/Sounds.h"

namespace {

float peak(const engine::AudioClip& c, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, c.samples.size()); ++i) p = std::max(p, std::fabs(c.samples[i]));
  return p;
}

TEST(GameSounds, EveryClipSoundsWithinFullScale) {
  const auto& s = content::gameSounds();
  std::vector<std::shared_ptr<engine::AudioClip>> all{s.pop, s.click, s.music, s.complete, s.gameOver};
  all.insert(all.end(), s.popVariants.begin(), s.popVariants.end());
  for (auto& c : all) {
    SCOPED_TRACE(c->name);
    ASSERT_GT(c->samples.size(), 0u);
    for (float v : c->samples) ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(peak(*c), 0.05f);
    EXPECT_LE(peak(*c), 1.0f);
  }
}

TEST(GameSounds, PopsAreShortDistinctAndStartAtOnce) {
  const auto& s = content::gameSounds();
  ASSERT_GE(s.popVariants.size(), 3u);
  EXPECT_EQ(s.popVariants[0], s.pop);
  for (size_t i = 0; i < s.popVariants.size(); ++i) {
    const auto& c = *s.popVariants[i];
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.length(), 0.25);
    // Loud within the first 5 ms: a press must be heard as it lands.
    EXPECT_GT(peak(c, 0, size_t(0.005 * c.frequency)), 0.3f * peak(c));
    // And it dies away rather than stopping abruptly.
    EXPECT_LT(peak(c, c.samples.size() - size_t(0.005 * c.frequency)), 0.05f * peak(c));
    for (size_t j = 0; j < i; ++j) EXPECT_NE(c.samples, s.popVariants[j]->samples);
  }
}

TEST(GameSounds, MusicLoopWrapsQuietly) {
  const auto& m = *content::gameSounds().music;
  const size_t edge = size_t(0.003 * m.frequency);
  EXPECT_GT(m.length(), 5.0);
  // The jump from the last sample to the first is small next to the music.
  EXPECT_LT(std::fabs(m.samples.back() - m.samples.front()), 0.05f * peak(m));
  EXPECT_LT(peak(m, m.samples.size() - edge), 0.3f * peak(m));
}

}  // namespace
