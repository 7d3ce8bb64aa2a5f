/*
 * Builds a fixed tree of UI objects and wires it into a UIHandler, so tests can switch screens
 * without loading the real scene. buildShell makes the canvas first, then hangs each screen
 * beneath it and stores its reference in the handler, with nested parts attached to panels stored
 * a moment earlier. A SoundHandler playing silent clips is added on request. The returned Shell
 * points into the scene, which lets a larger fixture such as buildPlayScene hang its own controls
 * on the same canvas.
 */
#pragma once
// The shell of the game scene for tests: a canvas with every screen, panel,
// highlight and guide object UIHandler refers to (names as in the fields),
// and a SoundHandler with its four sources and small in-memory clips.
// Everything is built under the given scene in wake order: UIHandler first.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/UI.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"

using namespace game;

namespace shelltest {

// The game's classes, as the tests name them.

inline std::shared_ptr<engine::AudioClip> clip(const std::string& name, double seconds = 0.5) {
  auto c = std::make_shared<engine::AudioClip>();
  c->name = name;
  c->frequency = 8000;
  // The length in samples is seconds times frequency, all zeros: 0.5 s at 8000 Hz gives 4000
  // samples, 2.0 s gives 16000.
  c->samples.assign(size_t(seconds * c->frequency), 0.0f);
  return c;
}

inline std::shared_ptr<engine::Sprite> sprite(const std::string& name) {
  auto s = std::make_shared<engine::Sprite>();
  s->name = name;
  return s;
}

// Borrowed pointers: the scene owns the objects, so a Shell must not be used after its scene is
// gone.
struct Shell {
  engine::Object* canvas = nullptr;
  UIHandler* ui = nullptr;
  SoundHandler* sound = nullptr;
  engine::AudioSource* btn = nullptr;
  engine::AudioSource* pop = nullptr;
  engine::AudioSource* music = nullptr;
  engine::AudioSource* jingle = nullptr;
};

// A count of 0 leaves that highlight array empty, though its group object is still created.
struct ShellOptions {
  bool withSound = true;
  int materials = 4, models = 3, pages = 3, sounds = 3;  // highlight marks per array
};

// Objects UIHandler shows at wake (LoadingArea, WelcomePanel) start hidden,
// so a test sees that the wake shows them.
inline Shell buildShell(engine::Scene& s, const ShellOptions& opt = {}) {
  using namespace engine;
  Shell sh;
  Object& canvas = s.addRoot("Canvas");
  canvas.add<RectTransform>();
  canvas.add<Canvas>();
  sh.canvas = &canvas;
  auto node = [](Object& parent, const std::string& name, bool active = true) -> Object& {
    Object& o = parent.addChild(name);
    o.add<RectTransform>().fill();
    o.setActive(active);
    return o;
  };
  auto ref = [](Object& o) { return o.ref(); };

  Object& handler = s.addRoot("UI");
  // The handler's fields are filled in only after it is added, so its wake has to come after
  // buildShell is done.
  UIHandler& ui = handler.add<UIHandler>();
  sh.ui = &ui;
  ui.MenuCanvas = ref(node(canvas, "MenuCanvas"));
  Object& gameplay = node(canvas, "Gameplay", false);
  ui.Gameplay = ref(gameplay);
  Object& soundBtn = node(gameplay, "SoundButton");
  ui.GamePlaySoundBtn = refOf(&soundBtn.add<Image>());
  ui.SoundOn = sprite("SoundOn");
  ui.SoundOff = sprite("SoundOff");
  Object& create = node(canvas, "CreatePopUI", false);
  ui.CreatePopUI = ref(create);
  for (int i = 0; i < 6; ++i)
    ui.creationPanels.push_back(ref(node(create, "CreationPanel" + std::to_string(i), false)));
  // Panels 1, 4 and 5 are looked up by position, so the loop above must have made all six. Hidden
  // states nest: a setting page shows only when CreatePopUI, panel 1 and the page itself are
  // active.
  Object& settings = *ui.creationPanels[1];
  for (int i = 0; i < 5; ++i) ui.settingPanels.push_back(ref(node(settings, "SettingPage" + std::to_string(i), false)));
  Object& namePanel = *ui.creationPanels[4];
  Object& save = node(namePanel, "SaveButton");
  ui.SaveButton = refOf(&save.add<Button>());
  Object& complete = *ui.creationPanels[5];
  ui.CompletedModelTitleText = refOf(&node(complete, "Title").add<Text>());
  // The group stays active while its marks start hidden, so activating one mark is enough to show
  // it.
  auto marks = [&](std::vector<Ref<Object>>& out, const std::string& name, int n) {
    Object& group = node(canvas, name + "Marks");
    for (int i = 0; i < n; ++i) out.push_back(ref(node(group, name + std::to_string(i), false)));
  };
  marks(ui.AllMaterialsUIPressed, "Material", opt.materials);
  marks(ui.AllModelsUIPressed, "Model", opt.models);
  marks(ui.PageSpriteUIPressed, "Page", opt.pages);
  marks(ui.AllSoundSpritePressed, "Sound", opt.sounds);
  ui.ForceBackPanel = ref(node(canvas, "ForceBackPanel", false));
  ui.StopRelaxing = ref(node(canvas, "StopRelaxing", false));
  ui.StopAdventure = ref(node(canvas, "StopAdventure", false));
  ui.ForceGoHomePanel = ref(node(canvas, "ForceGoHomePanel", false));
  ui.RataUsPanel = ref(node(canvas, "RataUsPanel", false));
  Object& guide = node(canvas, "GuideUI", false);
  guide.add<Image>().raycastTarget = true;  // the backdrop
  ui.GuideUI = ref(guide);
  ui.RingGuide = ref(node(guide, "RingGuide", false));
  ui.PopGuide = ref(node(guide, "PopGuide", false));
  ui.WelcomePanel = ref(node(canvas, "WelcomePanel", false));
  ui.LoadingArea = ref(node(canvas, "LoadingArea", false));

  // Without sound, the handler and the four source pointers in Shell stay null.
  if (opt.withSound) {
    Object& so = s.addRoot("Sound");
    SoundHandler& sound = so.add<SoundHandler>();
    sh.sound = &sound;
    auto source = [&](const char* name) {
      AudioSource& a = so.addChild(name).add<AudioSource>();
      return &a;
    };
    sh.btn = source("BtnSource");
    sh.pop = source("PopSource");
    sh.music = source("BgMusicSource");
    sh.jingle = source("CreatedSuccessSource");
    sh.music->loop = true;
    sound.BtnSource = refOf(sh.btn);
    sound.PopSource = refOf(sh.pop);
    sound.BgMusicSource = refOf(sh.music);
    sound.CreatedSuccessSource = refOf(sh.jingle);
    // Always three clips, whatever opt.sounds says; that option only sets the number of highlight
    // marks.
    sound.all_sound_list = {clip("Sound0", 2.0), clip("Sound1", 2.0), clip("Sound2", 2.0)};
    sound.BtnClip = clip("Click", 0.1);
    sound.CompleteClip = clip("Complete", 2.0);
    sound.GameOverClip = clip("GameOver", 2.0);
    sound.PopDefaultClip = clip("PopDefault", 0.2);
    // Both fields start on the same clip object, so a comparison by pointer finds them equal.
    sound.PopClip = sound.PopDefaultClip;
  }
  return sh;
}

}  // namespace shelltest
