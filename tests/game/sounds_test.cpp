// The synthesized clips: sound at all, never past full scale, pops short
// and quick to start, every take of a pop its own sound, and a music loop
// that wraps without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/art/Sounds.h"

namespace {

using Clip = std::shared_ptr<engine::AudioClip>;

float peak(const engine::AudioClip& c, size_t from = 0, size_t to = SIZE_MAX) {
  const auto& s = c.pcm();
  float p = 0;
  for (auto i = s.begin() + std::ptrdiff_t(std::min(from, s.size()));
       i < s.begin() + std::ptrdiff_t(std::min(to, s.size())); ++i)
    p = std::max(p, std::fabs(*i));
  return p;
}

// How far apart two clips sound: the RMS of their difference over the RMS of
// the louder, sample by sample from the start (0: the same sound).
float difference(const engine::AudioClip& a, const engine::AudioClip& b) {
  const auto &x = a.pcm(), &y = b.pcm();
  double diff = 0, ex = 0, ey = 0;
  for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    double u = i < x.size() ? x[i] : 0, v = i < y.size() ? y[i] : 0;
    diff += (u - v) * (u - v);
    ex += u * u;
    ey += v * v;
  }
  return float(std::sqrt(diff / std::max(ex, ey)));
}

std::vector<Clip> everyPop() {
  std::vector<Clip> out;
  for (const auto& takes : content::gameSounds().popTakes) out.insert(out.end(), takes.begin(), takes.end());
  return out;
}

TEST(GameSounds, EveryClipSoundsWithinFullScale) {
  const auto& s = content::gameSounds();
  std::vector<Clip> all{s.pop, s.click, s.music, s.complete, s.gameOver};
  for (const auto& c : everyPop()) all.push_back(c);
  for (auto& c : all) {
    SCOPED_TRACE(c->name);
    ASSERT_GT(c->pcm().size(), 0u);
    for (float v : c->pcm()) ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(peak(*c), 0.05f);
    EXPECT_LE(peak(*c), 1.0f);
  }
}

TEST(GameSounds, PopsAreShortDistinctAndStartAtOnce) {
  const auto& s = content::gameSounds();
  ASSERT_GE(s.popVariants.size(), 3u);
  EXPECT_EQ(s.popVariants[0], s.pop);
  ASSERT_EQ(s.popTakes.size(), s.popVariants.size());
  for (size_t v = 0; v < s.popVariants.size(); ++v) {
    ASSERT_GE(s.popTakes[v].size(), 6u);
    EXPECT_EQ(s.popTakes[v][0], s.popVariants[v]) << "the chosen pop is one of its own takes";
  }
  auto all = everyPop();
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& c = *all[i];
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.length(), 0.25);
    // Loud within the first 5 ms: a press must be heard as it lands.
    EXPECT_GT(peak(c, 0, size_t(0.005 * c.frequency)), 0.3f * peak(c));
    // And it dies away rather than stopping abruptly.
    EXPECT_LT(peak(c, c.pcm().size() - size_t(0.005 * c.frequency)), 0.05f * peak(c));
    // No two pops, takes of one pop included, are near copies of each other.
    for (size_t j = 0; j < i; ++j) EXPECT_GT(difference(c, *all[j]), 0.3f) << "against " << all[j]->name;
  }
}

// Zero crossings a second, halved: about the pitch a noisy pop is heard at.
float crossingPitch(const engine::AudioClip& c) {
  const auto& s = c.pcm();
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  return float(crossings / c.length() / 2);
}

TEST(GameSounds, TakesOfOnePopDifferInLengthOrPitchNotOnlyInNoise) {
  for (const auto& takes : content::gameSounds().popTakes) {
    for (size_t i = 0; i < takes.size(); ++i)
      for (size_t j = 0; j < i; ++j) {
        const auto &a = *takes[i], &b = *takes[j];
        float lengths = float(std::fabs(a.length() / b.length() - 1));
        float pitches = std::fabs(crossingPitch(a) / crossingPitch(b) - 1);
        EXPECT_GT(std::max(lengths, pitches), 0.02f) << a.name << " and " << b.name;
      }
  }
}

TEST(GameSounds, AClipIsRenderedWhenFirstPlayedAndLastsAsDeclared) {
  auto pop = content::makePop("Lazy", 800, 0.5f, 0.1f, 9);
  EXPECT_TRUE(pop->samples.empty()) << "nothing is made before it is played";
  EXPECT_NEAR(pop->length(), 0.1, 1e-3);
  const auto& samples = pop->pcm();
  EXPECT_EQ(samples.size(), size_t(0.1 * 48000));
  EXPECT_NEAR(pop->length(), 0.1, 1e-3);
  EXPECT_EQ(&pop->pcm(), &samples) << "rendered once";
  // The same recipe gives the same sound on every run.
  EXPECT_EQ(content::makePop("Again", 800, 0.5f, 0.1f, 9)->pcm(), samples);
}

TEST(GameSounds, MusicLoopWrapsQuietly) {
  const auto& m = *content::gameSounds().music;
  const auto& s = m.pcm();
  const size_t edge = size_t(0.003 * m.frequency);
  EXPECT_GT(m.length(), 5.0);
  // The jump from the last sample to the first is small next to the music.
  EXPECT_LT(std::fabs(s.back() - s.front()), 0.05f * peak(m));
  EXPECT_LT(peak(m, s.size() - edge), 0.3f * peak(m));
}

}  // namespace
