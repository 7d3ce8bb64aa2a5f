#pragma once
// Two small scenes for the start-up path until the game's own exist: a
// first scene holding MainLoading, and a "Game" scene laid out the way the
// real one must be: the controllers object first (UIHandler, then
// SoundHandler), then the canvas with the loading area, the welcome panel,
// a progress bar and two pausing panels (all but the bar hidden), then the
// notification services. `extra` adds more at the end of the game scene.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "game/services/PushMessageListener.h"
#include "game/services/PushServiceHandler.h"
#include "game/shell/GameSettings.h"
#include "game/shell/Loading.h"
#include "game/shell/MainLoading.h"
#include "game/shell/SampleProgressbar.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/TimeScaleSettings.h"
#include "game/shell/UIHandler.h"

using namespace game;

namespace startuptest {

// The game's classes, as the tests name them.

inline constexpr const char* kFirstScene = "Start";

inline engine::Object& panel(engine::Object& parent, const char* name, bool shown) {
  auto& o = parent.addChild(name);
  o.add<engine::RectTransform>().fill();
  o.add<engine::Image>().raycastTarget = true;
  o.setActive(shown);
  return o;
}

inline void buildFirstScene(engine::Scene& s) {
  auto& canvas = s.addRoot("Canvas");
  canvas.add<engine::Canvas>();
  auto& label = canvas.addChild("Title");
  label.add<engine::RectTransform>();
  label.add<engine::Text>().text = "Pop it";
  s.addRoot("MainLoading").add<MainLoading>();
}

inline void buildGameScene(engine::Scene& s, const std::function<void(engine::Scene&)>& extra) {
  using namespace engine;
  // Controllers first: every singleton registers before anything that reads it.
  auto& handlers = s.addRoot("Handlers");
  auto& ui = handlers.addChild("UIHandler").add<UIHandler>();
  auto& soundObj = handlers.addChild("SoundHandler");
  auto& sound = soundObj.add<SoundHandler>();
  auto source = [&](const char* name) { return refOf(&soundObj.addChild(name).add<AudioSource>()); };
  sound.BtnSource = source("Buttons");
  sound.PopSource = source("Pops");
  sound.BgMusicSource = source("Music");
  sound.CreatedSuccessSource = source("Jingles");

  auto& canvasObj = s.addRoot("Canvas");
  canvasObj.add<Canvas>();
  auto& menu = panel(canvasObj, "Menu", true);
  auto& soundButton = menu.addChild("SoundButton");
  soundButton.add<RectTransform>();
  auto& soundImage = soundButton.add<Image>();
  soundButton.add<Button>();

  auto& progress = menu.addChild("Progress");
  progress.add<RectTransform>().sizeDelta = {800, 60};
  auto& bar = progress.add<ProgressBar>();
  bar.maxValue = 100;
  auto& fill = progress.addChild("Fill");
  fill.add<RectTransform>().fill();
  bar.fill = refOf(&fill.add<Image>());
  auto& caption = progress.addChild("Caption");
  caption.add<RectTransform>().fill();
  bar.caption = refOf(&caption.add<Text>());
  progress.add<SampleProgressbar>();

  auto& welcome = panel(canvasObj, "WelcomePanel", false);
  auto& close = welcome.addChild("Close");
  close.add<RectTransform>().sizeDelta = {400, 150};
  auto welcomeRef = welcome.ref();
  bindOperation(close.add<Button>().onClick, "UIHandler.DeactivateThisPanel", kInstance, welcomeRef);

  auto& loadingArea = panel(canvasObj, "LoadingArea", false);
  auto& finish = loadingArea.addChild("LoadingFinishButton");
  finish.add<RectTransform>().sizeDelta = {400, 150};
  bindOperation(finish.add<Button>().onClick, "UIHandler.LoadingAreaFinish");
  finish.setActive(false);
  loadingArea.add<Loading>().LoadingFinshButton = finish.ref();

  panel(canvasObj, "PausePanelA", false).add<TimeScaleSettings>();
  panel(canvasObj, "PausePanelB", false).add<TimeScaleSettings>();

  ui.MenuCanvas = menu.ref();
  ui.WelcomePanel = welcome.ref();
  ui.LoadingArea = loadingArea.ref();
  ui.GamePlaySoundBtn = refOf(&soundImage);
  ui.SoundOn = std::make_shared<Sprite>(Sprite{"SoundOn", nullptr, {}, {0.5f, 0.5f}, 100.0f});
  ui.SoundOff = std::make_shared<Sprite>(Sprite{"SoundOff", nullptr, {}, {0.5f, 0.5f}, 100.0f});

  auto& services = s.addRoot("Services");
  services.add<PushServiceHandler>().Push_App_Id = game::settings(s.engine()).push.Push_App_Id;
  services.add<PushMessageListener>();

  if (extra) extra(s);
}

inline void registerStartupScenes(engine::Engine& e, std::function<void(engine::Scene&)> extra = {}) {
  e.registerScene(kFirstScene, buildFirstScene);
  e.registerScene(MainLoading::kGameScene, [extra](engine::Scene& s) { buildGameScene(s, extra); });
}

}  // namespace startuptest
