#include "content/art/Sounds.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace content {

using engine::AudioClip;

std::shared_ptr<AudioClip> lazyClip(const std::string& name, float seconds, std::function<void(AudioClip&)> draw) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->frequency = kSynthRate;
  c->channels = 1;
  c->frames = size_t(seconds * kSynthRate);
  c->render = [draw = std::move(draw)](AudioClip& clip) {
    clip.samples.assign(clip.frames, 0.0f);
    draw(clip);
  };
  return c;
}

namespace {

constexpr int kRate = kSynthRate;
constexpr float kTau = 6.2831853f;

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

// A sine by rotation: one multiply-add step a sample instead of a sin().
struct Rotor {
  double c, s, x = 1, y = 0;
  explicit Rotor(double w) : c(std::cos(w)), s(std::sin(w)) {}
  double next() {
    double v = y;
    double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
    return v;
  }
};

// A soft bell-like tone: a sine with a little octave, plucked envelope.
// In a loop, a note ringing past the end carries on at the start.
void addNote(AudioClip& c, float start, float freq, float len, float gain, bool wrap = false) {
  size_t a = size_t(start * kRate), n = size_t(len * kRate);
  const double w = double(kTau) * freq / kRate;
  Rotor f1(w), f2(2 * w), f3(3 * w);
  const double decay = std::exp(-4.5 / (double(len) * kRate)), attack = 1.0 / (0.008 * kRate);
  double fall = 1;
  for (size_t i = 0; i < n && (wrap || a + i < c.samples.size()); ++i) {
    double env = std::min(1.0, double(i) * attack) * fall;
    fall *= decay;
    double v = f1.next() + 0.25 * f2.next() + 0.08 * f3.next();
    c.samples[(a + i) % c.samples.size()] += float(gain * env * v);
  }
}

float midi(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f); }

void normalize(AudioClip& c, float peak) {
  float m = 0;
  for (float v : c.samples) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : c.samples) v *= peak / m;
}

void drawPop(AudioClip& c, const PopRecipe& p) {
  Noise noise{p.seed * 2654435761u + 1u};
  // A two-pole resonator sweeps down over the noise burst; a sine body under
  // it gives the "thock" of silicone.
  float y1 = 0, y2 = 0, phase = 0;
  const size_t n = c.samples.size();
  const float r = p.ring;
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float k = t / p.seconds;
    float f = p.pitch * (1.0f - p.drop * (1.0f - std::exp(-k * 6.0f)));
    float w = kTau * f / kRate;
    float x = noise.next() * std::exp(-t * 90.0f);
    float y = x * (1 - r) * 4.0f + 2 * r * std::cos(w) * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    phase += w * 0.5f;
    float body = std::sin(phase) * std::exp(-t * 38.0f);
    float env = std::min(1.0f, t / 0.0015f);
    c.samples[i] = env * (0.7f * y + p.body * body);
  }
  normalize(c, 0.8f);
}

// The takes of one pop: each moves the pitch, the drop, the length, the
// ring and the body a little, in different directions, with its own noise.
std::vector<std::shared_ptr<AudioClip>> takesOf(const std::shared_ptr<AudioClip>& first, const PopRecipe& base) {
  static const float kShift[kPopTakes - 1][5] = {
      // pitch, drop, length, ring, body
      {1.06f, 0.92f, 0.94f, 0.995f, 1.15f}, {0.94f, 1.08f, 1.07f, 1.0f, 0.85f},  {1.03f, 1.12f, 0.9f, 0.99f, 1.3f},
      {0.97f, 0.9f, 1.1f, 1.003f, 0.7f},    {1.09f, 1.02f, 1.03f, 0.993f, 1.0f},
  };
  std::vector<std::shared_ptr<AudioClip>> out{first};
  for (int i = 0; i < kPopTakes - 1; ++i) {
    PopRecipe p = base;
    p.pitch *= kShift[i][0];
    p.drop = std::min(0.9f, p.drop * kShift[i][1]);
    p.seconds *= kShift[i][2];
    p.ring = std::min(0.992f, p.ring * kShift[i][3]);
    p.body *= kShift[i][4];
    p.seed = base.seed * 131u + unsigned(i) + 7u;
    out.push_back(makePop((first->name + " " + std::to_string(i + 2)).c_str(), p));
  }
  return out;
}

void drawMusic(AudioClip& c) {
  // Four bars of a gentle arpeggio over C, A minor, F and G at 96 beats a
  // minute; notes ringing over the loop point continue at its start.
  const float beat = 60.0f / 96.0f;
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
  for (int bar = 0; bar < 4; ++bar) {
    const int* ch = chords[bar];
    float t0 = float(bar) * 4 * beat;
    addNote(c, t0, midi(ch[0] - 12), 4 * beat * 0.95f, 0.35f, true);
    for (int i = 0; i < 8; ++i) {
      int note = ch[pattern[i]] + (i == 7 && bar % 2 ? 12 : 0);
      addNote(c, t0 + float(i) * beat * 0.5f, midi(note + 12), beat * 0.9f, 0.22f, true);
    }
  }
  normalize(c, 0.45f);
}

}  // namespace

std::shared_ptr<AudioClip> makePop(const char* name, const PopRecipe& recipe) {
  return lazyClip(name, recipe.seconds, [recipe](AudioClip& c) { drawPop(c, recipe); });
}

std::shared_ptr<AudioClip> makePop(const char* name, float pitch, float drop, float seconds, unsigned seed) {
  PopRecipe p;
  p.pitch = pitch;
  p.drop = drop;
  p.seconds = seconds;
  p.seed = seed;
  return makePop(name, p);
}

const SoundSet& gameSounds() {
  static const SoundSet set = [] {
    SoundSet s;
    const struct {
      const char* name;
      PopRecipe recipe;
    } pops[] = {
        {"Pop", {900, 0.45f, 0.12f, 1}},        {"Pop Deep", {520, 0.5f, 0.16f, 2}},
        {"Pop Bright", {1400, 0.4f, 0.09f, 3}}, {"Pop Bubble", {700, 0.65f, 0.14f, 4}},
        {"Pop Drop", {1100, 0.7f, 0.11f, 5}},
    };
    for (const auto& p : pops) {
      s.popVariants.push_back(makePop(p.name, p.recipe));
      s.popTakes.push_back(takesOf(s.popVariants.back(), p.recipe));
    }
    s.pop = s.popVariants[0];
    s.click = lazyClip("Click", 0.05f, [](AudioClip& c) {
      PopRecipe tick{2200, 0.3f, 0.05f, 6};
      drawPop(c, tick);
      for (float& v : c.samples) v *= 0.6f;
    });

    // The arpeggio repeats every four bars, so the loop is four bars long.
    s.music = lazyClip("Music", 16 * 60.0f / 96.0f, drawMusic);

    s.complete = lazyClip("Complete", 1.4f, [](AudioClip& c) {
      const int up[4] = {72, 76, 79, 84};
      for (int i = 0; i < 4; ++i) addNote(c, float(i) * 0.11f, midi(up[i]), 0.9f, 0.4f);
      normalize(c, 0.6f);
    });

    // A level won: two quick high notes, short enough not to hide the pops
    // of the next toy.
    s.levelUp = lazyClip("Level Up", 0.6f, [](AudioClip& c) {
      addNote(c, 0.0f, midi(84), 0.35f, 0.4f);
      addNote(c, 0.08f, midi(91), 0.5f, 0.4f);
      normalize(c, 0.55f);
    });

    s.gameOver = lazyClip("Game Over", 1.8f, [](AudioClip& c) {
      const int down[4] = {79, 76, 72, 67};
      for (int i = 0; i < 4; ++i) addNote(c, float(i) * 0.2f, midi(down[i]), i == 3 ? 1.2f : 0.5f, 0.4f);
      addNote(c, 0.6f, midi(60), 1.2f, 0.25f);
      normalize(c, 0.6f);
    });
    return s;
  }();
  return set;
}

}  // namespace content
