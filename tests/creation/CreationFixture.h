#pragma once
// A game scene holding the designer, the gallery and the media picking,
// with helpers that drive them the way a finger does.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "support/DesignerScene.h"

using namespace game;

namespace creationtest {

// The game's classes, as the tests name them.

constexpr float kDt = 1.0f / 60;

struct CreationFixture : ::testing::Test {
  engine::Runtime engine;
  designertest::Designer d;
  std::vector<designertest::Shape> shapes{designertest::Shape{}, designertest::Shape{2, 2}};

  // Call from SetUp of a derived fixture to change the store first.
  void open() {
    engine.registerScene("Game", [&](engine::Scene& s) { d = designertest::buildDesigner(s, shapes); });
    engine.openScene("Game");
    engine.frame(kDt);
  }
  void SetUp() override { open(); }

  AllCreatingPops& toy() { return *d.designer->all_creating_pops; }
  engine::Object& part(int slot, const char* name) { return designertest::part(toy(), slot, name); }

  // Opens the designer and lets the new toy start.
  void openDesigner() {
    d.designer->ActivateCreatePopUI();
    engine.frame(kDt);
  }
  // The held finger over a part for `frames` frames.
  void holdOver(engine::Object& p, int frames = 1) {
    engine.pointer().moveTo(designertest::screenPointOf(engine, p));
    engine.pointer().press();
    for (int i = 0; i < frames; ++i) engine.frame(kDt);
  }
  void lift() {
    engine.pointer().release();
    engine.pointer().moveTo({5, 5});
    engine.frame(kDt);
  }
  void paint(int material, engine::Object& p) {
    d.designer->MaterialButtonClick(material);
    holdOver(p);
    lift();
  }
  void frames(float seconds) {
    for (float t = 0; t < seconds; t += kDt) engine.frame(kDt);
  }
  int pops() { return designertest::playedCount(engine, "Pop", "PopSource"); }
  // Walks the designer forward from the shape step to `step`.
  void goTo(int step) {
    using Op = void (PopCreationHandler::*)();
    const Op forward[] = {&PopCreationHandler::GoToModelSettings,     &PopCreationHandler::GoToFrontRingSelection,
                          &PopCreationHandler::GoToBackRingSelection, &PopCreationHandler::GoToFrontPopSelection,
                          &PopCreationHandler::GoToBackPopSelection,  &PopCreationHandler::ActivatingPageBgSettings,
                          &PopCreationHandler::GoToSoundSettings,     &PopCreationHandler::GoToNameSettings};
    // One button a frame, as a finger taps them; each turn finishes before the next.
    for (int s = d.designer->creationIndex; s < step; ++s) {
      (d.designer->*forward[s])();
      frames(0.4f);
    }
  }
  float yaw() { return toy().object().transform.localEulerAngles().y; }
  std::map<std::string, engine::PreferenceStore::Value> store() { return engine.prefs().all(); }
};

}  // namespace creationtest
