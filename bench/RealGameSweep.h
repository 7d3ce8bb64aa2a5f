#pragma once
// The real "Game" scene as `popit` opens it, for the benchmarks: past the
// loading cover and the welcome, a toy opened from the menu's first card,
// and the centres of its bubbles for a held finger to sweep. The toy is the
// built-in square, or a grid of bubbles made by the game's own recipe
// (content::playableTemplate) in its place.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "game/play/PopsGameHandler.h"
#include "game/toy/AllPopChecker.h"

namespace benchsupport {

using namespace engine;
using namespace game;

constexpr float kFrame = 1.0f / 60;

// A grid of `columns` x `rows` bubbles on the square toy's tray size.
inline content::ToyShape gridShape(int columns, int rows) {
  content::ToyShape s = content::toyShapes().front();
  s.name = "Grid";
  s.bubbles.clear();
  s.rowOf.clear();
  while (s.rowColors.size() < 6) s.rowColors.push_back(content::hsv(60.0f * float(s.rowColors.size()), 0.55f, 0.97f));
  const float pitch = (s.width - 80) / float(std::max(columns, rows));
  s.bubbleRadius = pitch * 0.41f;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      s.bubbles.push_back({(c - (columns - 1) * 0.5f) * pitch, ((rows - 1) * 0.5f - r) * pitch});
      s.rowOf.push_back(r % 6);
    }
  return s;
}

// Frames and taps on the real game as `popit` opens it. `engine` is the
// caller's, so that a window or device services can be set up on it first.
struct GameDriver {
  Engine& engine;

  // Opens the game and goes past the loading cover and the welcome.
  void toMenu() {
    content::registerGameScenes(engine);
    engine.openScene(content::kFirstScene);
    frames(100);
    tap("Canvas/LoadingArea/LoadingFinishButton");
    tap("Canvas/WelcomePanel/Card/Close");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  void tap(const std::string& path) {
    Object* o = engine.find(path);
    if (!o) return;
    engine.pointer().moveTo(uiScreenRect(engine, *o).center());
    engine.pointer().press();
    engine.frame(kFrame);
    engine.pointer().release();
    engine.frame(kFrame);
  }
};

// The menu's first toy in play, the built-in square or a grid in its place.
struct RealGame : GameDriver {
  RealGame(Engine& e, int columns, int rows) : GameDriver{e} {
    toMenu();
    if (columns > 0) PopsGameHandler::Instance->DefaultModels[0] = content::playableTemplate(gridShape(columns, rows));
    tap("Canvas/Menu/Toys/Grid/Toy0");
    frames(30);
  }
  // The toy in play, where the play screen holds it.
  AllPopChecker* toy() {
    auto* toy = PopsGameHandler::Instance->current_pop_parent.get();
    Object* area = engine.find("Canvas/Gameplay/ModelsArea");
    return toy && area && toy->object().parent() == area ? toy : nullptr;
  }
  // The bubble centres on the screen, in a serpentine row by row: left to
  // right, then back right to left on the row below.
  std::vector<Vec2> sweep() {
    std::vector<std::vector<Vec2>> rows;
    for (auto& pop : toy()->AllPops)
      if (auto* col = pop->object().get<BoxCollider>()) {
        Vec2 c = col->screenRect(*Camera::main(), engine.screenSize()).center();
        if (rows.empty() || std::abs(rows.back().back().y - c.y) > 1.0f) rows.emplace_back();
        rows.back().push_back(c);
      }
    std::vector<Vec2> points;
    for (size_t r = 0; r < rows.size(); ++r) {
      std::sort(rows[r].begin(), rows[r].end(), [&](Vec2 a, Vec2 b) { return r % 2 == 0 ? a.x < b.x : a.x > b.x; });
      points.insert(points.end(), rows[r].begin(), rows[r].end());
    }
    return points;
  }
};

}  // namespace benchsupport
