#include "content/art/Jingles.h"

#include <algorithm>
#include <cmath>

#include "content/art/Sounds.h"

namespace content {

using engine::AudioClip;

namespace {

constexpr int kRate = kSynthRate;
constexpr float kTau = 6.2831853f;

float midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// A plucked bell: a sine with a little octave and twelfth, quick attack and
// a decay over its length.
void bell(AudioClip& c, float start, float note, float len, float gain) {
  size_t a = size_t(start * kRate), n = size_t(len * kRate);
  float f = midi(note);
  for (size_t i = 0; i < n && a + i < c.samples.size(); ++i) {
    float t = float(i) / kRate;
    float env = std::min(1.0f, t / 0.006f) * std::exp(-t * 4.0f / len);
    float v = std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t) + 0.1f * std::sin(kTau * 3 * f * t);
    c.samples[a + i] += gain * env * v;
  }
}

// A soft horn-like tone that sags by `bend` semitones over its length, with
// a slow wobble: the sad trombone of a lost game, kept gentle.
void sag(AudioClip& c, float start, float note, float len, float bend, float gain) {
  size_t a = size_t(start * kRate), n = size_t(len * kRate);
  float phase = 0;
  for (size_t i = 0; i < n && a + i < c.samples.size(); ++i) {
    float t = float(i) / kRate, k = t / len;
    float f = midi(note - bend * k * k) * (1.0f + 0.012f * std::sin(kTau * 5.5f * t) * k);
    phase += kTau * f / kRate;
    float env = std::min(1.0f, t / 0.03f) * std::min(1.0f, (len - t) / 0.08f);
    // Odd harmonics falling off: round, not buzzy.
    float v = std::sin(phase) + 0.33f * std::sin(3 * phase) + 0.12f * std::sin(5 * phase);
    c.samples[a + i] += gain * env * v;
  }
}

void normalize(AudioClip& c, float peak) {
  float m = 0;
  for (float v : c.samples) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : c.samples) v *= peak / m;
}

}  // namespace

const Jingles& lastBubbleJingles() {
  static const Jingles set = [] {
    Jingles j;
    // C E G, then a held C major chord an octave up with a sparkle on top.
    j.win = lazyClip("Win", 1.6f, [](AudioClip& c) {
      const float up[3] = {72, 76, 79};
      for (int i = 0; i < 3; ++i) bell(c, i * 0.1f, up[i], 0.5f, 0.4f);
      for (float n : {84.0f, 88.0f, 91.0f}) bell(c, 0.32f, n, 1.2f, 0.3f);
      bell(c, 0.5f, 96, 0.8f, 0.15f);
      normalize(c, 0.6f);
    });

    // G, F sharp, F, then E sagging a semitone.
    j.lose = lazyClip("Lose", 1.9f, [](AudioClip& c) {
      const float down[4] = {67, 66, 65, 64};
      for (int i = 0; i < 4; ++i) sag(c, i * 0.32f, down[i], i == 3 ? 0.9f : 0.3f, i == 3 ? 1.0f : 0.15f, 0.4f);
      normalize(c, 0.55f);
    });
    return j;
  }();
  return set;
}

}  // namespace content
