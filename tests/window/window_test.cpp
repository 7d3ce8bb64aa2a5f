// The window's smoke test, run by CTest under xvfb-run with software OpenGL:
// a real window and a real GL context draw a small toy and some UI, the
// pixels are read back and checked against where the colliders project (so
// the drawing and the pointer's ray agree), and SDL's own events drive the
// pointer, typing and the back key. The audio half runs on SDL's dummy
// driver, which mixes on a sound card's schedule without one.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "backends/desktop/Process.h"
#include "backends/sdl/MixerAudio.h"
#include "backends/sdl/Window.h"
#include "backends/sdl/WindowDriver.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Audio.h"
#include "engine/scene/UI.h"
#include "support/TempDir.h"
#include "support/WindowScenes.h"

using namespace engine;
namespace sdl = backends::sdl;

namespace {

constexpr float kDt = 1.0f / 60;

struct Pixels {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  Vec3 at(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }
  Vec3 at(Vec2 p) const { return at(int(p.x), int(p.y)); }
  // The mean colour over the middle part of a rectangle.
  Vec3 mean(const Rect& r, float share = 0.3f) const {
    Vec3 sum(0.0f);
    int n = 0;
    for (int y = int(r.y + r.h * (0.5f - share / 2)); y <= int(r.y + r.h * (0.5f + share / 2)); ++y)
      for (int x = int(r.x + r.w * (0.5f - share / 2)); x <= int(r.x + r.w * (0.5f + share / 2)); ++x, ++n)
        sum += at(x, y);
    return n ? sum / float(n) : sum;
  }
};

// Colour without its brightness, so that lighting does not decide the match.
Vec3 chroma(Vec3 c) { return c / std::max(1e-3f, std::max(c.r, std::max(c.g, c.b))); }

bool nearColour(Vec3 measured, Vec3 expected, float tolerance = 0.25f) {
  return glm::length(chroma(measured) - chroma(expected)) < tolerance;
}

struct WindowFixture : ::testing::Test {
  Runtime engine;
  std::unique_ptr<sdl::WindowDriver> driver;
  windowtest::SmokeScene scene;

  void SetUp() override {
    auto opened = sdl::WindowDriver::open(engine, {});
    ASSERT_TRUE(opened) << opened.error();
    driver = std::move(*opened);
    engine.registerScene("Smoke", [&](Scene& s) { windowtest::buildSmokeScene(s, scene); });
    engine.openScene("Smoke");
    frames(3);
  }
  void TearDown() override {
    // POPIT_TEST_SHOTS=DIR keeps a picture of how each test left the window.
    if (const char* dir = std::getenv("POPIT_TEST_SHOTS"); dir && driver) {
      auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      if (auto shot = driver->screenshot(engine, std::string(dir) + "/" + info->name() + ".png"); !shot)
        ADD_FAILURE() << shot.error();
    }
    driver.reset();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(driver->step(engine, kDt));
  }
  Pixels read() {
    Pixels p;
    EXPECT_TRUE(driver->readPixels(engine, p.rgba, p.w, p.h));
    return p;
  }
  Rect colliderRect(Object& o) { return o.get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()); }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Window points for a drawable pixel (the same unless the screen is high-DPI).
  SDL_Point toWindow(Vec2 px) {
    Vec2 d = driver->drawableSize();
    return {int(px.x * 540 / d.x), int(px.y * 960 / d.y)};
  }
};

TEST_F(WindowFixture, TheDrawableIsTheEnginesScreen) {
  Vec2 d = driver->drawableSize();
  EXPECT_GE(d.x, 540.0f);
  EXPECT_GE(d.y, 960.0f);
  EXPECT_EQ(engine.screenSize(), d);
}

TEST_F(WindowFixture, ToyColoursAppearWhereTheirCollidersProject) {
  Pixels px = read();
  ASSERT_EQ(px.w, int(engine.screenSize().x));
  for (size_t i = 0; i < scene.domes.size(); ++i) {
    Rect r = colliderRect(*scene.domes[i]);
    ASSERT_GT(r.w, 20.0f);
    Vec3 m = px.mean(r);
    // Nearest to its own colour among the toy's four.
    float own = glm::length(chroma(m) - chroma(Vec3(scene.colors[i])));
    for (size_t j = 0; j < scene.colors.size(); ++j)
      if (j != i) {
        EXPECT_LT(own, glm::length(chroma(m) - chroma(Vec3(scene.colors[j])))) << "dome " << i;
      }
    EXPECT_TRUE(nearColour(m, Vec3(scene.colors[i]), 0.35f))
        << "dome " << i << " reads " << m.r << " " << m.g << " " << m.b;
  }
}

TEST_F(WindowFixture, ThePointersRayHitsWhatIsDrawnThere) {
  for (auto* dome : scene.domes) {
    Vec2 c = colliderRect(*dome).center();
    engine.pointer().moveTo(c);
    engine.pointer().press();
    frames(1);
    engine.pointer().release();
    frames(1);
    EXPECT_EQ(dome->get<windowtest::PressRecorder>()->downs, 1) << dome->name;
  }
}

TEST_F(WindowFixture, TheLabelIsDrawn) {
  Pixels px = read();
  Rect r = uiScreenRect(engine, *scene.label);
  int dark = 0;
  for (int y = int(r.y); y < int(r.y + r.h); ++y)
    for (int x = int(r.x); x < int(r.x + r.w); ++x) {
      Vec3 c = px.at(x, y);
      if (c.r + c.g + c.b < 0.9f) ++dark;
    }
  EXPECT_GT(dark, 500) << "the label's glyphs are dark on a light backdrop";
  // Nothing dark in the same band beside it, where there is no text.
  EXPECT_GT(glm::length(px.at(int(r.x) - 10, int(r.center().y))), 1.2f);
}

TEST_F(WindowFixture, AThreeDObjectUnderAPanelDrawsInPlaceAndHidesWithIt) {
  Rect r = colliderRect(*scene.panelDome);
  Vec3 magenta(0.85f, 0.2f, 0.85f);
  EXPECT_TRUE(nearColour(read().mean(r, 0.2f), magenta));
  // The same ray that the drawing agrees with presses it.
  engine.pointer().moveTo(r.center());
  engine.pointer().press();
  frames(1);
  engine.pointer().release();
  frames(1);
  EXPECT_EQ(scene.panelDome->get<windowtest::PressRecorder>()->downs, 1);

  scene.panel->setActive(false);
  frames(1);
  EXPECT_FALSE(nearColour(read().mean(r, 0.2f), magenta));
}

TEST_F(WindowFixture, AScrollViewClipsItsContent) {
  Pixels px = read();
  Rect r = uiScreenRect(engine, *scene.scroll);
  Vec3 cyan(0.1f, 0.85f, 0.9f);
  EXPECT_TRUE(nearColour(px.at(r.center()), cyan, 0.1f));
  // The content runs on below the view, but is not drawn there.
  EXPECT_FALSE(nearColour(px.at(int(r.center().x), int(r.y + r.h + 30)), cyan, 0.3f));
}

TEST_F(WindowFixture, ARendererWithoutAMaterialDrawsGrey) {
  Vec3 c = read().mean(colliderRect(*scene.missing), 0.2f);
  EXPECT_LT(std::fabs(c.r - c.g), 0.05f);
  EXPECT_LT(std::fabs(c.g - c.b), 0.05f);
  EXPECT_LT(c.r, 0.8f) << "darker than the backdrop";
}

TEST_F(WindowFixture, ScreenshotsArePngsOfTheDrawable) {
  auto path = std::filesystem::temp_directory_path() / ("popit-shot-" + std::to_string(getpid()) + ".png");
  auto shot = driver->screenshot(engine, path.string());
  ASSERT_TRUE(shot) << shot.error();
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &n));
  EXPECT_EQ(w, int(engine.screenSize().x));
  EXPECT_EQ(h, int(engine.screenSize().y));
  std::filesystem::remove(path);
  shot = driver->screenshot(engine, "/no/such/folder/shot.png");
  EXPECT_FALSE(shot);
  EXPECT_NE(shot.error().find("/no/such/folder/shot.png"), std::string::npos);
}

TEST_F(WindowFixture, TheLeftButtonIsThePointer) {
  auto* dome = scene.domes[2];
  SDL_Point p = toWindow(colliderRect(*dome).center());
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = p.x;
  e.button.y = p.y;
  push(e);
  frames(1);
  EXPECT_TRUE(engine.pointer().held);
  EXPECT_EQ(dome->get<windowtest::PressRecorder>()->downs, 1);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  frames(1);
  EXPECT_FALSE(engine.pointer().held);
  // The right button is not the pointer.
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  push(e);
  frames(1);
  EXPECT_FALSE(engine.pointer().held);
}

TEST_F(WindowFixture, EveryFingerPressesTheBubbleUnderItAndTheFirstIsThePointer) {
  Vec2 d = driver->drawableSize();
  Vec2 at = colliderRect(*scene.domes[1]).center();
  Vec2 second = colliderRect(*scene.domes[3]).center();
  auto& first = *scene.domes[1]->get<windowtest::PressRecorder>();
  auto& other = *scene.domes[3]->get<windowtest::PressRecorder>();
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  e.tfinger.x = at.x / d.x;
  e.tfinger.y = at.y / d.y;
  push(e);
  SDL_Event two = e;
  two.tfinger.fingerId = 8;
  two.tfinger.x = second.x / d.x;
  two.tfinger.y = second.y / d.y;
  push(two);
  frames(1);
  EXPECT_TRUE(engine.pointer().held);
  EXPECT_NEAR(engine.pointer().position.x, at.x, 1.0f);
  EXPECT_EQ(first.downs, 1);
  EXPECT_EQ(other.downs, 1) << "two fingers press two bubbles in the same frame";
  // The second finger moves on its own and does not carry the pointer.
  two.type = SDL_FINGERMOTION;
  two.tfinger.x = 0.02f;
  push(two);
  frames(1);
  EXPECT_NEAR(engine.pointer().position.x, at.x, 1.0f);
  two.type = SDL_FINGERUP;
  push(two);
  frames(1);
  EXPECT_TRUE(engine.pointer().held) << "a second finger lifting is not the pointer's release";
  EXPECT_EQ(engine.touches().size(), 1u);
  e.type = SDL_FINGERUP;
  push(e);
  frames(1);
  EXPECT_FALSE(engine.pointer().held);
  EXPECT_FALSE(engine.pointer().present) << "no finger, no pointer over the screen";
  EXPECT_TRUE(engine.touches().empty());
}

// Records whether the frame saw the back key.
class BackRecorder : public Component {
 public:
  POPIT_COMPONENT(BackRecorder)
  void update() override { backs += engine().backPressed() ? 1 : 0; }
  int backs = 0;
};

TEST_F(WindowFixture, EscapeAndTheAndroidBackKeyAreBack) {
  auto& rec = engine.scene().addRoot("Back").add<BackRecorder>();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  push(e);
  frames(2);
  EXPECT_EQ(rec.backs, 1);
  e.key.keysym.sym = SDLK_AC_BACK;
  push(e);
  frames(1);
  EXPECT_EQ(rec.backs, 2);
}

TEST_F(WindowFixture, TypedTextGoesToTheFocusedField) {
  Object& canvas = *engine.find("Canvas");
  auto& fo = canvas.addChild("Name");
  windowtest::rect(fo, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, -330}, {400, 120});
  fo.add<Image>().color = {1, 1, 1, 1};
  auto& field = fo.add<InputField>();
  auto& to = fo.addChild("Text");
  to.add<RectTransform>().fill();
  auto& text = to.add<Text>();
  text.color = {0, 0, 0, 1};
  field.textComponent = refOf(&text);
  frames(1);

  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "ignored");
  push(e);  // no field has the focus yet
  frames(1);
  EXPECT_EQ(field.text(), "");

  engine.pointer().moveTo(uiScreenRect(engine, fo).center());
  engine.pointer().press();
  frames(1);
  engine.pointer().release();
  frames(1);
  ASSERT_TRUE(field.focused);
  std::strcpy(e.text.text, "héllo");
  push(e);
  SDL_Event bs{};
  bs.type = SDL_KEYDOWN;
  bs.key.keysym.sym = SDLK_BACKSPACE;
  push(bs);
  frames(1);
  EXPECT_EQ(field.text(), "héll");
  frames(1);
  Rect r = uiScreenRect(engine, fo);
  Pixels px = read();
  int dark = 0;
  for (int y = int(r.y); y < int(r.y + r.h); ++y)
    for (int x = int(r.x); x < int(r.x + r.w); ++x) dark += glm::length(px.at(x, y)) < 0.5f;
  EXPECT_GT(dark, 100) << "the typed text is drawn";
}

// Under Xvfb there is no motor: the game's pulses go nowhere, quietly, and
// asking again (as each pop does) looks for a controller only now and then.
TEST(WindowHaptics, WithNoMotorAPulseGoesNowhere) {
  auto motor = sdl::openHaptics();
  ASSERT_NE(motor, nullptr);
  if (motor->available()) GTEST_SKIP() << "this machine has a vibration motor or a rumbling controller";
  for (int i = 0; i < 100; ++i) motor->pulse(0.5f, 0.03f);
  EXPECT_FALSE(motor->available());
}

TEST(WindowErrors, NoDisplaySaysSo) {
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  Runtime engine;
  auto d = sdl::openWindow(engine, {});
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_FALSE(d);
  EXPECT_EQ(d.error().rfind("no display", 0), 0u) << d.error();
}

TEST(WindowErrors, AMissingFontSaysWhatToInstall) {
  setenv("POPIT_FONT_DIR", "/no/such/fonts", 1);
  Runtime engine;
  auto d = sdl::openWindow(engine, {});
  unsetenv("POPIT_FONT_DIR");
  EXPECT_FALSE(d);
  EXPECT_NE(d.error().find("fonts-dejavu-core"), std::string::npos) << d.error();
}

// ---- audio ----

struct AudioFixture : ::testing::Test {
  Runtime engine;
  sdl::MixerAudio* mixer = nullptr;
  AudioSource* pops = nullptr;
  AudioSource* music = nullptr;
  std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>();

  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto a = sdl::MixerAudio::open();
    ASSERT_TRUE(a) << a.error();
    mixer = a->get();
    engine.setAudio(std::move(*a));
    clip->name = "tone";
    clip->frequency = 22050;  // converted to the mixer's 48 kHz stereo
    clip->channels = 1;
    for (int i = 0; i < 22050; ++i) clip->samples.push_back(0.2f * std::sin(i * 0.05f));
    engine.registerScene("Sound", [&](Scene& s) {
      pops = &s.addRoot("Pops").add<AudioSource>();
      music = &s.addRoot("Music").add<AudioSource>();
    });
    engine.openScene("Sound");
  }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(AudioFixture, TenPopsInQuickSuccessionAllSound) {
  for (int i = 0; i < 10; ++i) pops->playOneShot(clip);
  EXPECT_EQ(mixer->playingChannels(), 10);
  EXPECT_EQ(mixer->playingChannelsOf(*pops).size(), 10u);
  EXPECT_GE(mixer->channelCount(), 10);
  EXPECT_LE(mixer->bufferFrames(), 512);
}

TEST_F(AudioFixture, MutingASourceSilencesWhatItPlaysWithoutStoppingIt) {
  music->clip = clip;
  music->loop = true;
  music->play();
  for (int i = 0; i < 3; ++i) pops->playOneShot(clip);
  pops->setMute(true);
  auto muted = mixer->playingChannelsOf(*pops);
  ASSERT_EQ(muted.size(), 3u) << "still playing";
  for (int ch : muted) EXPECT_EQ(mixer->channelVolume(ch), 0);
  auto other = mixer->playingChannelsOf(*music);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_GT(mixer->channelVolume(other[0]), 0) << "the other source's channel is its own";
  pops->setMute(false);
  for (int ch : mixer->playingChannelsOf(*pops)) EXPECT_GT(mixer->channelVolume(ch), 0);
  // A one-shot started while muted is muted from its start.
  pops->setMute(true);
  pops->playOneShot(clip);
  for (int ch : mixer->playingChannelsOf(*pops)) EXPECT_EQ(mixer->channelVolume(ch), 0);
}

// A volume setting turned while the music plays: what the source plays now
// follows, each one-shot keeping its own share of the source's loudness.
TEST_F(AudioFixture, ASourcesNewVolumeReachesWhatItPlaysNow) {
  music->clip = clip;
  music->loop = true;
  music->play();
  pops->playOneShot(clip, {0.5f, 1.0f});
  music->setVolume(0.5f);
  pops->setVolume(0.25f);
  auto m = mixer->playingChannelsOf(*music), p = mixer->playingChannelsOf(*pops);
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(mixer->channelVolume(m[0]), 64);
  EXPECT_EQ(mixer->channelVolume(p[0]), 16) << "0.25 times the voice's 0.5 of 128";
  music->setVolume(0.0f);
  EXPECT_EQ(mixer->channelVolume(m[0]), 0);
  EXPECT_EQ(mixer->playingChannelsOf(*music).size(), 1u) << "silent, still playing";
}

TEST_F(AudioFixture, PlayRestartsTheSourcesOwnSoundAndStopEndsItAll) {
  music->clip = clip;
  music->play();
  music->play();
  EXPECT_EQ(mixer->playingChannelsOf(*music).size(), 1u) << "restarted, not doubled";
  music->playOneShot(clip);
  EXPECT_EQ(mixer->playingChannelsOf(*music).size(), 2u);
  music->stop();
  EXPECT_TRUE(mixer->playingChannelsOf(*music).empty());
}

TEST_F(AudioFixture, ManyMorePopsThanChannelsStillPlayTheNewest) {
  for (int i = 0; i < 300; ++i) pops->playOneShot(clip);
  EXPECT_GT(mixer->playingChannels(), 32);
  EXPECT_LE(mixer->channelCount(), 256);
}

TEST_F(AudioFixture, APlaysVoiceSetsItsChannelsLoudnessAndPitch) {
  pops->volume = 0.8f;
  pops->playOneShot(clip, {0.5f, 1.0f});
  auto quiet = mixer->playingChannelsOf(*pops);
  ASSERT_EQ(quiet.size(), 1u);
  EXPECT_EQ(mixer->channelVolume(quiet[0]), 51) << "the source's 0.8 times the voice's 0.5 of 128";
  // Unmuting gives the channel back its own loudness, not the source's.
  pops->setMute(true);
  pops->setMute(false);
  EXPECT_EQ(mixer->channelVolume(quiet[0]), 51);

  // A pitch plays the clip faster: an octave up is half as long. (SDL's
  // resampler keeps back the clip's last few hundred samples, whatever the rate.)
  const double atPitch1 = double(mixer->convertedFrames(*clip, 1.0f));
  EXPECT_NEAR(atPitch1, 48000.0, 1500.0);
  pops->playOneShot(clip, {1.0f, 2.0f});
  EXPECT_NEAR(double(mixer->convertedFrames(*clip, 2.0f)) / atPitch1, 0.5, 0.005);
  pops->playOneShot(clip, {1.0f, 0.8f});
  EXPECT_NEAR(double(mixer->convertedFrames(*clip, 0.8f)) / atPitch1, 1.25, 0.005);
  // Pitches closer than a step share one conversion.
  size_t kept = mixer->convertedCount();
  pops->playOneShot(clip, {1.0f, 0.8001f});
  EXPECT_EQ(mixer->convertedCount(), kept);
}

TEST_F(AudioFixture, AClipMadeOnFirstPlayIsRenderedThenAndHeard) {
  auto lazy = std::make_shared<AudioClip>();
  lazy->name = "later";
  lazy->frames = 4800;
  int rendered = 0;
  lazy->render = [&](AudioClip& c) {
    ++rendered;
    for (size_t i = 0; i < c.frames; ++i) c.samples.push_back(0.3f * std::sin(float(i) * 0.07f));
  };
  EXPECT_NEAR(lazy->length(), 0.1, 1e-9);
  pops->playOneShot(lazy);
  pops->playOneShot(lazy);
  EXPECT_EQ(rendered, 1);
  EXPECT_EQ(mixer->playingChannelsOf(*pops).size(), 2u);
  EXPECT_NEAR(double(mixer->convertedFrames(*lazy, 1.0f)), 4800.0, 48.0);
}

TEST_F(AudioFixture, TheMixerTakesBuffers) {
  long long before = mixer->buffersMixed();
  pops->playOneShot(clip);
  // A busy machine may keep the audio thread waiting: up to two seconds.
  for (int i = 0; i < 400 && (mixer->buffersMixed() < before + 3 || mixer->lastOnsetNs() == 0); ++i) SDL_Delay(5);
  EXPECT_GE(mixer->buffersMixed(), before + 3);
  EXPECT_GT(mixer->lastOnsetNs(), 0) << "the tone reached the mix";
}

// `popit` itself in a window: the window back end is its module, opened
// beside the program, and the run reaches the first frame of "Game".
TEST(WindowModule, ThePopitProgramOpensItsWindowThroughTheModule) {
  testing_support::TempDir dir;
  auto config = dir.write("popit.toml", "");
  backends::desktop::Process run;
  ASSERT_TRUE(run.start({std::string(POPIT_BINARY_DIR) + "/popit", "--until-scene", "Game", "--frames", "100000",
                         "--data-dir", (dir.path() / "data").string(), "--config", config.string()},
                        {.captureOutput = true, .joinErrors = true}));
  EXPECT_EQ(run.wait(std::chrono::seconds(60)), 0) << run.output();
  EXPECT_NE(run.output().find("drawn Game\n"), std::string::npos) << run.output();
}

}  // namespace
