#pragma once
// A small toy for tests: a grid of bubbles with their four renderers, a box
// collider and a detector bound to the press operations, under a root with
// the AllPopChecker and a flip machine whose rest poses are (0, 180, 0) on
// the front and (0, 0, 0) on the back. The toy faces a camera placed by
// addCamera, so tests drive it through real pointer events on its colliders.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/MouseDownDetector.h"
#include "game/toy/PopCheck.h"

using namespace game;

namespace toytest {

// The game's classes, as the tests name them.

struct ToyOptions {
  int columns = 3;
  int rows = 2;
  float spacing = 1.2f;      // between bubble centres, world units
  float bubbleSize = 1.0f;   // collider width and height
  float flipSeconds = 0.5f;  // length of the flip animation
};

struct BuiltToy {
  engine::Object* root = nullptr;
  AllPopChecker* checker = nullptr;
  engine::Animator* anim = nullptr;
  std::vector<PopCheck*> bubbles;
};

// States "Front" (rest at yaw 180), "Back" (rest at yaw 0) and the two flips,
// reached from any state by the triggers "ToBack" and "ToFront".
inline std::shared_ptr<engine::AnimController> flipController(float seconds) {
  using namespace engine;
  auto pose = [](const char* name, Vec3 from, Vec3 to, float len) {
    auto clip = std::make_shared<AnimClip>();
    clip->name = name;
    clip->length = len;
    clip->tracks.push_back({"", AnimProperty::LocalEuler, {{0.0f, Vec4(from, 0.0f)}, {len, Vec4(to, 0.0f)}}});
    return clip;
  };
  const Vec3 front(0, 180, 0), back(0, 0, 0);
  auto c = std::make_shared<AnimController>();
  c->name = "ToyFlip";
  c->states.push_back({"Front", pose("Front", front, front, 0.0f), 1.0f});
  c->states.push_back({"ToBack", pose("ToBack", front, back, seconds), 1.0f});
  c->states.push_back({"ToFront", pose("ToFront", back, front, seconds), 1.0f});
  c->transitions.push_back({-1, 1, {{"ToBack", AnimCondition::Trigger}}, false});
  c->transitions.push_back({-1, 2, {{"ToFront", AnimCondition::Trigger}}, false});
  c->defaultState = 0;
  return c;
}

inline std::shared_ptr<engine::Mesh> bubbleMesh() {
  static auto mesh = [] {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "Bubble";
    m->vertices = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}},
                   {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}},
                   {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}}};
    m->indices = {0, 1, 2};
    m->computeBounds();
    return m;
  }();
  return mesh;
}

// Fills `root` with the toy (for a template's recipe, which gets a fresh root).
inline BuiltToy fillToy(engine::Object& root, const ToyOptions& opt = {}) {
  using namespace engine;
  BuiltToy toy;
  root.transform.setLocalEulerAngles({0, 180, 0});
  toy.root = &root;
  toy.checker = &root.add<AllPopChecker>();
  toy.anim = &root.add<Animator>();
  toy.anim->setController(flipController(opt.flipSeconds));
  toy.checker->anim = refOf(toy.anim);

  auto material = std::make_shared<Material>();
  material->name = "Silicone";
  float x0 = -0.5f * (opt.columns - 1) * opt.spacing;
  float y0 = -0.5f * (opt.rows - 1) * opt.spacing;
  for (int r = 0; r < opt.rows; ++r) {
    for (int c = 0; c < opt.columns; ++c) {
      Object& b = root.addChild("Bubble" + std::to_string(r * opt.columns + c));
      b.transform.setLocalPosition({x0 + c * opt.spacing, y0 + r * opt.spacing, 0.0f});
      auto& col = b.add<BoxCollider>();
      col.setSize({opt.bubbleSize, opt.bubbleSize, 0.2f});
      auto& pop = b.add<PopCheck>();
      auto part = [&](const char* name, bool shown) {
        auto& mr = b.addChild(name).add<MeshRenderer>();
        mr.mesh = bubbleMesh();
        mr.material = material;
        mr.setEnabled(shown);
        return refOf(&mr);
      };
      // Created as the not-pressed row.
      pop.FrontPop = part("FrontPop", true);
      pop.FrontPopPressed = part("FrontPopPressed", false);
      pop.BackPop = part("BackPop", false);
      pop.BackPopPressed = part("BackPopPressed", true);
      auto& det = b.add<MouseDownDetector>();
      PopCheck* p = &pop;
      bindOperation(det.PressedCall, "PopCheck.PopCheckingFront", refOf(p));
      bindOperation(det.PressedCall, "PopCheck.PopCheckingBack", refOf(p));
      toy.checker->AllPops.push_back(refOf(p));
      toy.bubbles.push_back(p);
    }
  }
  return toy;
}

// Builds the toy under `parent` (a models area that is not rotated).
inline BuiltToy buildToy(engine::Object& parent, const ToyOptions& opt = {}) {
  return fillToy(parent.addChild("Toy"), opt);
}

// A camera 10 units in front of the origin, looking at the toy.
inline engine::Object& addCamera(engine::Scene& scene) {
  auto& cam = scene.addRoot("Camera");
  cam.transform.setLocalPosition({0, 0, -10});
  cam.add<engine::Camera>();
  return cam;
}

// Where a bubble's collider lies on the screen.
inline engine::Vec2 screenPointOf(engine::Engine& e, const PopCheck& bubble) {
  auto* col = bubble.object().get<engine::BoxCollider>();
  return col->screenRect(*engine::Camera::main(), e.screenSize()).center();
}

// A screen point that hits no bubble.
inline engine::Vec2 offToy() { return {20.0f, 20.0f}; }

// The finger goes down on `from`, one frame.
inline void touch(engine::Engine& e, engine::Vec2 at, float dt = 1.0f / 60) {
  e.pointer().moveTo(at);
  e.pointer().press();
  e.frame(dt);
}

// The held finger passes over each bubble in turn, one frame each.
inline void dragOver(engine::Engine& e, const std::vector<PopCheck*>& bubbles, float dt = 1.0f / 60) {
  for (auto* b : bubbles) {
    e.pointer().moveTo(screenPointOf(e, *b));
    e.pointer().press();
    e.frame(dt);
  }
}

inline void lift(engine::Engine& e, float dt = 1.0f / 60) {
  e.pointer().release();
  e.frame(dt);
}

// Runs frames until `seconds` of elapsed time have passed.
inline void wait(engine::Engine& e, float seconds, float dt = 1.0f / 60) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) e.frame(dt);
}

}  // namespace toytest
