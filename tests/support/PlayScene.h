#pragma once
// The game scene as the play modes see it, for tests: the shell (screens and
// sound), a background catalogue, the relax controller with built-in toys of
// different sizes ("Toy0", "Toy1", ...) and saved-toy shapes ("Shape0", ...),
// the play screen's home, spin and adventure controls, the adventure
// controller with its overlay and game-over panel, the leaderboard client and
// the store links. Toys are created under "Models" in front of the camera.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/creation/FilePickHandler.h"
#include "game/leaderboard/HighScores.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/DefaultButtonPressed.h"
#include "game/play/PopsGameHandler.h"
#include "game/services/CorvanMonetization.h"
#include "game/toy/GetterClass.h"
#include "game/toy/MaterialHandler.h"
#include "support/ShellScene.h"
#include "support/ToyRecipe.h"

using namespace game;

namespace playtest {

// The game's classes, as the tests name them.

struct PlayOptions {
  // Bubble grids (columns x rows) of the built-in toys, in menu order.
  std::vector<std::pair<int, int>> toys{{3, 2}, {2, 2}, {4, 1}};
  std::vector<std::pair<int, int>> shapes{{3, 2}, {2, 2}};
  int backgrounds = 4;
  int materials = 6;
  float totalTime = 30.0f;
};

struct PlayScene {
  shelltest::Shell shell;
  PopsGameHandler* pops = nullptr;
  AdventureGameHandler* adventure = nullptr;
  MaterialHandler* catalogue = nullptr;
  HighScores* board = nullptr;
  engine::Object* models = nullptr;
  engine::Button* home = nullptr;
  engine::Object* spin = nullptr;
  engine::Object* overlay = nullptr;
  engine::Object* gameOver = nullptr;
  engine::Text* level = nullptr;
  engine::Text* timer = nullptr;
  engine::Text* average = nullptr;
  engine::Text* pressed = nullptr;
  engine::Text* reached = nullptr;
  engine::Image* background = nullptr;
  std::vector<DefaultButtonPressed*> menuButtons;
};

// A toy with its part references: the body, a front and back ring per slot,
// and each bubble's four renderers in slot order.
inline std::shared_ptr<engine::Template> toyTemplate(const std::string& name, std::pair<int, int> grid) {
  toytest::ToyOptions opt;
  opt.columns = grid.first;
  opt.rows = grid.second;
  return std::make_shared<engine::Template>(name, [opt](engine::Object& root) {
    auto toy = toytest::fillToy(root, opt);
    auto part = [&](engine::Object& parent, const char* partName) {
      auto& mr = parent.addChild(partName).add<engine::MeshRenderer>();
      mr.mesh = toytest::bubbleMesh();
      return engine::refOf(&mr);
    };
    root.add<BodyGetter>().Body = part(root, "Body");
    auto& rf = root.add<RingFrontGetter>();
    auto& rb = root.add<RingBackGetter>();
    auto& bf = root.add<BubbleAndPressedFrontGetter>();
    auto& bb = root.add<BubbleAndPressedBackGetter>();
    for (auto* b : toy.bubbles) {
      rf.RingFronts.push_back(part(b->object(), "RingFront"));
      rb.RingBacks.push_back(part(b->object(), "RingBack"));
      bf.BubbleFront.push_back(b->FrontPop);
      bf.BubbleFrontPressed.push_back(b->FrontPopPressed);
      bb.BubbleBack.push_back(b->BackPop);
      bb.BubbleBackPressed.push_back(b->BackPopPressed);
    }
  });
}

inline PlayScene buildPlayScene(engine::Scene& s, const PlayOptions& opt = {}) {
  using namespace engine;
  PlayScene p;
  toytest::addCamera(s);
  p.shell = shelltest::buildShell(s);
  Object& canvas = *p.shell.canvas;
  auto node = [](Object& parent, const std::string& name, bool active = true) -> Object& {
    Object& o = parent.addChild(name);
    o.add<RectTransform>().fill();
    o.setActive(active);
    return o;
  };

  Object& cat = s.addRoot("Catalogue");
  p.catalogue = &cat.add<MaterialHandler>();
  for (int i = 0; i < opt.backgrounds; ++i) {
    auto sp = shelltest::sprite("Background" + std::to_string(i));
    s.engine().resources().addSprite("Sprites/" + std::to_string(i), sp);
    p.catalogue->page_sprites_list.push_back(sp);
  }
  for (int i = 0; i < opt.materials; ++i) {
    auto m = std::make_shared<Material>();
    m->name = "Material" + std::to_string(i);
    s.engine().resources().addMaterial("Materials/" + std::to_string(i), m);
  }
  cat.add<FilePickHandler>();

  Object& gameplay = *p.shell.ui->Gameplay;
  Object& bg = node(gameplay, "Background");
  p.background = &bg.add<Image>();
  // Small controls in the top corners, clear of the toy in the middle.
  auto control = [&](Object& parent, const std::string& name, Vec2 at) -> Object& {
    Object& o = parent.addChild(name);
    auto& rt = o.add<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.sizeDelta = {120, 120};
    rt.anchoredPosition = at;
    o.add<Image>();
    return o;
  };
  Object& homeObj = control(gameplay, "HomeButton", {80, -80});
  p.home = &homeObj.add<Button>();
  UIHandler* ui = p.shell.ui;
  // The scene's own binding, as on the game's buttons: code must leave it in place.
  bindOperation(p.home->onClick, "SoundHandler.PlayBtnSound");
  Object& spinObj = control(gameplay, "RotationButton360", {240, -80});
  spinObj.add<Button>();
  p.spin = &spinObj;
  Object& overlay = node(gameplay, "AdventureOverlay", false);
  p.overlay = &overlay;
  p.level = &node(overlay, "Level").add<Text>();
  p.timer = &node(overlay, "Timer").add<Text>();
  Object& over = node(canvas, "GameOverPanel", false);
  p.gameOver = &over;
  p.reached = &node(over, "Level").add<Text>();
  p.pressed = &node(over, "Bubbles").add<Text>();
  p.average = &node(over, "Average").add<Text>();
  (void)ui;

  p.models = &s.addRoot("Models");

  Object& relax = s.addRoot("Relax");
  p.pops = &relax.add<PopsGameHandler>();
  p.pops->ModelsArea = p.models->ref();
  for (size_t i = 0; i < opt.toys.size(); ++i)
    p.pops->DefaultModels.push_back(toyTemplate("Toy" + std::to_string(i), opt.toys[i]));
  for (size_t i = 0; i < opt.shapes.size(); ++i)
    p.pops->MyPopModels.push_back(toyTemplate("Shape" + std::to_string(i), opt.shapes[i]));
  p.pops->GameBgImage = refOf(p.background);
  p.pops->HomeButton = refOf(p.home);

  Object& menu = *p.shell.ui->MenuCanvas;
  for (size_t i = 0; i < opt.toys.size(); ++i) {
    Object& b = control(menu, "Toy" + std::to_string(i), {120.0f + 200.0f * float(i), -400});
    b.add<Button>();
    auto& d = b.add<DefaultButtonPressed>();
    d.model_index = int32_t(i);
    p.menuButtons.push_back(&d);
  }

  Object& adv = s.addRoot("Adventure");
  p.adventure = &adv.add<AdventureGameHandler>();
  p.adventure->RotationButton360 = spinObj.ref();
  p.adventure->ExtraUIForAdventureMode = overlay.ref();
  p.adventure->LevelText = refOf(p.level);
  p.adventure->TimerText = refOf(p.timer);
  p.adventure->Totaltime = opt.totalTime;
  p.adventure->GameOverPanel = over.ref();
  p.adventure->AveragePopText = refOf(p.average);
  p.adventure->BubblePressedText = refOf(p.pressed);
  p.adventure->GameOverLevelText = refOf(p.reached);

  p.board = &s.addRoot("Leaderboard").add<HighScores>();
  s.addRoot("Monetization").add<CorvanMonetization>();
  return p;
}

}  // namespace playtest
