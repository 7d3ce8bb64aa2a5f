#include "content/art/Sounds.h"

#include <cmath>
#include <cstdint>

namespace content {

using engine::AudioClip;

namespace {

constexpr int kRate = 48000;
constexpr float kTau = 6.2831853f;

std::shared_ptr<AudioClip> clip(const char* name, float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->frequency = kRate;
  c->channels = 1;
  c->samples.assign(size_t(seconds * kRate), 0.0f);
  return c;
}

// A small fast generator, so the clips are the same on every run.
struct Noise {
  uint32_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.0f - 1.0f;
  }
};

// A soft bell-like tone: a sine with a little octave, plucked envelope.
// In a loop, a note ringing past the end carries on at the start.
void addNote(AudioClip& c, float start, float freq, float len, float gain, bool wrap = false) {
  size_t a = size_t(start * kRate), n = size_t(len * kRate);
  for (size_t i = 0; i < n && (wrap || a + i < c.samples.size()); ++i) {
    float t = float(i) / kRate;
    float env = std::min(1.0f, t / 0.008f) * std::exp(-t * 4.5f / len);
    float v = std::sin(kTau * freq * t) + 0.25f * std::sin(kTau * 2 * freq * t) + 0.08f * std::sin(kTau * 3 * freq * t);
    c.samples[(a + i) % c.samples.size()] += gain * env * v;
  }
}

float midi(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f); }

void normalize(AudioClip& c, float peak) {
  float m = 0;
  for (float v : c.samples) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : c.samples) v *= peak / m;
}

}  // namespace

std::shared_ptr<AudioClip> makePop(const char* name, float pitch, float drop, float seconds, unsigned seed) {
  auto c = clip(name, seconds);
  Noise noise{seed * 2654435761u + 1u};
  // A two-pole resonator sweeps down over the noise burst; a sine body under
  // it gives the "thock" of silicone.
  float y1 = 0, y2 = 0, phase = 0;
  const size_t n = c->samples.size();
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float k = t / seconds;
    float f = pitch * (1.0f - drop * (1.0f - std::exp(-k * 6.0f)));
    float r = 0.985f;
    float w = kTau * f / kRate;
    float x = noise.next() * std::exp(-t * 90.0f);
    float y = x * (1 - r) * 4.0f + 2 * r * std::cos(w) * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    phase += w * 0.5f;
    float body = std::sin(phase) * std::exp(-t * 38.0f);
    float env = std::min(1.0f, t / 0.0015f);
    c->samples[i] = env * (0.7f * y + 0.6f * body);
  }
  normalize(*c, 0.8f);
  return c;
}

const SoundSet& gameSounds() {
  static const SoundSet set = [] {
    SoundSet s;
    s.pop = makePop("Pop", 900, 0.45f, 0.12f, 1);
    s.popVariants = {s.pop, makePop("Pop Deep", 520, 0.5f, 0.16f, 2), makePop("Pop Bright", 1400, 0.4f, 0.09f, 3),
                     makePop("Pop Bubble", 700, 0.65f, 0.14f, 4), makePop("Pop Drop", 1100, 0.7f, 0.11f, 5)};
    s.click = makePop("Click", 2200, 0.3f, 0.05f, 6);
    for (float& v : s.click->samples) v *= 0.6f;

    // Eight bars of a gentle arpeggio over C, A minor, F and G at 96 beats a
    // minute; notes ringing over the loop point continue at its start.
    const float beat = 60.0f / 96.0f;
    s.music = clip("Music", 16 * beat * 2);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < 8; ++bar) {
      const int* ch = chords[bar % 4];
      float t0 = bar * 4 * beat;
      addNote(*s.music, t0, midi(ch[0] - 12), 4 * beat * 0.95f, 0.35f, true);
      for (int i = 0; i < 8; ++i) {
        int note = ch[pattern[i]] + (i == 7 && bar % 2 ? 12 : 0);
        addNote(*s.music, t0 + i * beat * 0.5f, midi(note + 12), beat * 0.9f, 0.22f, true);
      }
    }
    normalize(*s.music, 0.45f);

    s.complete = clip("Complete", 1.4f);
    const int up[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) addNote(*s.complete, i * 0.11f, midi(up[i]), 0.9f, 0.4f);
    normalize(*s.complete, 0.6f);

    s.gameOver = clip("Game Over", 1.8f);
    const int down[4] = {79, 76, 72, 67};
    for (int i = 0; i < 4; ++i) addNote(*s.gameOver, i * 0.2f, midi(down[i]), i == 3 ? 1.2f : 0.5f, 0.4f);
    addNote(*s.gameOver, 0.6f, midi(60), 1.2f, 0.25f);
    normalize(*s.gameOver, 0.6f);
    return s;
  }();
  return set;
}

}  // namespace content
